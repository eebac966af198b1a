// calibration/ZentrimModels.cpp
#include "calibration/ZentrimModels.h"

#include "calibration/CalKitFile.h"
#include "calibration/CalKitModel.h"
#include "calibration/CalibratorNumbers.h"
#include "calibration/KitCommands.h"
#include "core/FileUtils.h"
#include "core/TextFiles.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "platform/AnsiText.h"
#include "state/CalibrationState.h"

#include <QDateTime>
#include <QLocale>

#include <bit>
#include <cmath>
#include <cstring>

namespace quib {

namespace {

constexpr const char* CorruptedText = "Error: Corrupted model data in Zentrim device";

// Where one spline lies in a layout; -1 for what the layout does not store.
struct TSplinePlace {
    int32_t Flags, Yp0, Zp0, Ypn, Zpn, Y, Z, Slots;
};

enum class TValueFormat { Float32, Float24, Float16 };
enum class TDateFormat { Float32, Float64, Double48 };

struct TLayout {
    TValueFormat Values;
    int32_t GridAt, GridCount;
    TDateFormat DateFormat;
    int32_t DateAt;
    // The places in the order of the image's splines: OPEN, SHORT, LOAD, thru reflection, thru
    // transmission. Reflect standards of layouts 1 and 2 keep no last-point derivatives: their
    // order is 2 whatever the flags say; layout 1 keeps none for the thru either.
    std::array<TSplinePlace, 5> Places;
    std::array<bool, 5> OrderFromFlags;
    bool SecondsInTime;
};

const TLayout Layouts[4] = {
    {TValueFormat::Float32, 5, 5, TDateFormat::Float32, 252,
     {{{15, 16, 20, 24, 28, 32, 44, 3},
       {56, 57, 61, 65, 69, 73, 85, 3},
       {97, 98, 102, 106, 110, 114, 134, 5},
       {203, 204, 208, 212, 216, 220, 236, 4},
       {154, 155, 159, 163, 167, 171, 187, 4}}},
     {true, true, true, true, true},
     false},
    {TValueFormat::Float32, 7, 5, TDateFormat::Float64, 248,
     {{{17, 18, 22, -1, -1, 26, 42, 4},
       {58, 59, 63, -1, -1, 67, 83, 4},
       {99, 100, 104, -1, -1, 108, 128, 5},
       {197, 198, 202, -1, -1, 206, 226, 5},
       {148, 149, 153, -1, -1, 157, 177, 5}}},
     {false, false, false, false, false},
     true},
    {TValueFormat::Float24, 7, 6, TDateFormat::Float64, 248,
     {{{19, 20, 23, -1, -1, 26, 44, 6},
       {62, 63, 66, -1, -1, 69, 87, 6},
       {105, 106, 109, -1, -1, 112, 130, 6},
       {197, 198, 201, 204, 207, 210, 228, 6},
       {148, 149, 152, 155, 158, 161, 179, 6}}},
     {false, false, false, true, true},
     true},
    {TValueFormat::Float16, 7, 9, TDateFormat::Double48, 250,
     {{{25, 26, 28, 30, 32, 34, 52, 9},
       {70, 71, 73, 75, 77, 79, 97, 9},
       {115, 116, 118, 120, 122, 124, 142, 9},
       {205, 206, 208, 210, 212, 214, 232, 9},
       {160, 161, 163, 165, 167, 169, 187, 9}}},
     {true, true, true, true, true},
     true},
};

int32_t ValueSize(TValueFormat format) {
    return format == TValueFormat::Float32 ? 4 : format == TValueFormat::Float24 ? 3 : 2;
}

// A not-a-number stands for a value the calibrator could not give: a huge one, so the model
// shows it instead of spreading NaN through the kit's arithmetic.
double Finite(float x) { return std::isnan(x) ? 1e20 : double(x); }

double ReadValue(const TZentrimImage& image, int32_t at, TValueFormat format) {
    const size_t p = static_cast<size_t>(at);
    switch (format) {
        case TValueFormat::Float32: {
            float x = 0;
            std::memcpy(&x, &image[p], sizeof x);
            return Finite(x);
        }
        case TValueFormat::Float24: {
            // The single's bytes 1..3; its lowest mantissa byte was dropped.
            const uint32_t bits = uint32_t(image[p]) << 8 | uint32_t(image[p + 1]) << 16 | uint32_t(image[p + 2]) << 24;
            return Finite(std::bit_cast<float>(bits));
        }
        case TValueFormat::Float16:
            return UnpackFloat16(static_cast<uint16_t>(image[p] | image[p + 1] << 8));
    }
    return 0;
}

double ReadDate(const TZentrimImage& image, const TLayout& layout) {
    const size_t p = static_cast<size_t>(layout.DateAt);
    switch (layout.DateFormat) {
        case TDateFormat::Float32: {
            float x = 0;
            std::memcpy(&x, &image[p], sizeof x);
            return double(x);
        }
        case TDateFormat::Float64: {
            double x = 0;
            std::memcpy(&x, &image[p], sizeof x);
            return x;
        }
        case TDateFormat::Double48:
            return UnpackDouble48(std::span<const uint8_t, 6>(&image[p], 6));
    }
    return 0;
}

// Splines, types, date and name: what every layout reader installs once decoded.
bool InstallZentrimModel(const TZentrimImage& image, int32_t layout, std::string& kitType, std::string& nameLabel,
                         std::string& status) {
    const auto resetKit = [] {
        try {
            ResetCalKit();
        } catch (const ECalibrationError&) {
            // The kit is reset; only the recalculation lacked a reading.
        }
    };
    resetKit();
    TZentrimModel model;
    std::string error;
    if (!DecodeZentrimImage(image, layout, model, error)) {
        resetKit();
        status = CorruptedText;
        return false;
    }
    TCalibrationState& c = Calibration;
    nameLabel = std::string("Last loaded/saved: from Zentrim Device, model of  ") +
                ZentrimDateText(model.Date, Layouts[layout].SecondsInTime);
    const int32_t version = ZentrimGetFWVersion() & 0xFFFF;
    c.CalStdComment = "Zentrim version " + IntToStr(version >> 8) + "." + IntToStr(version & 0xFF);
    kitType = "Zentrim" + IntToStr(version >> 8);
    try {
        ChangeCalStandardModel(2, false);
        for (int32_t i = 1; i <= 3; ++i) {
            const size_t k = static_cast<size_t>(i);
            c.CalExtModelType[k] = model.StandardTypes[k - 1];
            c.CalExtModelExpr[k] = "spline" + IntToStr(i - 1);
            c.CalExtModelDelay[k] = 0;
        }
        c.CalExtModelExpr[4] = "spline4";
        c.CalExtModelExpr[5] = "spline3";
        c.CalExtModelDelay[4] = 0;
        c.PendingSplineModels.assign(model.Splines.begin(), model.Splines.end());
        // Compiles every model with the new splines.
        InstallPendingSplineModels();
    } catch (const ECalibrationError&) {
        // Installed; the recalculation after it had no reading.
    }
    return true;
}

// The type's default picture becomes the kit's and its standards'; without one none is shown.
void TakeDefaultPictures(const std::string& kitType) {
    const std::string folder = ProgramFolder();
    const std::string inUse = folder + KitPictureInUse;
    DeleteFileForced(inUse + ".jpg");
    const std::string picture = folder + DefaultCalKitsFolder + kitType + ".jpg";
    const bool usable = IsPlainKitType(kitType) && CheckFileExists(picture);
    if (usable) CopyFileWritable(picture, inUse + ".jpg", false);
    for (const char* suffix : StandardPictureSuffixes) {
        DeleteFileForced(inUse + suffix);
        if (usable) CopyFileWritable(picture, inUse + suffix, false);
    }
}

}  // namespace

bool ZentrimImageErased(const TZentrimImage& image) {
    return image[252] == 0xFF && image[253] == 0xFF && image[254] == 0xFF && image[255] == 0xFF;
}

int32_t ZentrimImageLayout(const TZentrimImage& image) { return image[5] == 0x80 ? image[6] : 0; }

bool DecodeZentrimImage(const TZentrimImage& image, int32_t layoutNumber, TZentrimModel& model, std::string& error) {
    if (layoutNumber < 0 || layoutNumber > 3) {
        error = "unknown layout";
        return false;
    }
    const TLayout& layout = Layouts[layoutNumber];
    model = TZentrimModel{};
    model.Layout = layoutNumber;
    model.Date = ReadDate(image, layout);
    const int32_t size = ValueSize(layout.Values);
    for (size_t s = 0; s < 5; ++s) {
        const TSplinePlace& place = layout.Places[s];
        const uint8_t flags = image[static_cast<size_t>(place.Flags)];
        const int32_t count = flags >> 4;
        if (count > place.Slots || count > layout.GridCount || count < 2) {
            error = "spline " + IntToStr(int32_t(s)) + ": " + IntToStr(count) + " points";
            return false;
        }
        if (s < 3) model.StandardTypes[s] = (flags >> 2) & 1;
        TSPL& spline = model.Splines[s];
        spline.Alias = ZentrimSplineAliases[s];
        spline.Count = count;
        spline.Mode = 2 + (flags & 1);
        spline.Order = layout.OrderFromFlags[s] ? 2 + ((flags >> 1) & 1) : 2;
        spline.Start1 = ReadValue(image, place.Yp0, layout.Values);
        spline.Start2 = ReadValue(image, place.Zp0, layout.Values);
        if (place.Ypn >= 0) {
            spline.End1 = ReadValue(image, place.Ypn, layout.Values);
            spline.End2 = ReadValue(image, place.Zpn, layout.Values);
        }
        spline.Points1.resize(static_cast<size_t>(count));
        spline.Points2.resize(static_cast<size_t>(count));
        spline.Coeffs1.resize(static_cast<size_t>(count));
        spline.Coeffs2.resize(static_cast<size_t>(count));
        for (int32_t k = 0; k < count; ++k) {
            const size_t g = static_cast<size_t>(layout.GridAt + 2 * k);
            const double x = double(image[g] | image[g + 1] << 8) * 1e6;
            spline.Points1[static_cast<size_t>(k)] = {x, ReadValue(image, place.Y + k * size, layout.Values)};
            spline.Points2[static_cast<size_t>(k)] = {x, ReadValue(image, place.Z + k * size, layout.Values)};
        }
        spline.Changed = 1;
    }
    return true;
}

std::string ZentrimDateText(double days, bool seconds) {
    if (!std::isfinite(days) || std::fabs(days) > 3e6) days = 0;
    const double whole = std::floor(days);
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    const int msecs = static_cast<int>(std::lround((days - whole) * 86400000.0)) % 86400000;
    const QTime time = QTime(0, 0).addMSecs(msecs);
    const QString text = QLocale::system().toString(date, QLocale::ShortFormat) + "  " +
                         time.toString(seconds ? "hh:mm:ss" : "hh:mm");
    return QStringToAnsi(text);
}

bool ReadZentrimLayout0(const TZentrimImage& image, std::string& kitType, std::string& nameLabel, std::string& status) {
    return InstallZentrimModel(image, 0, kitType, nameLabel, status);
}
bool ReadZentrimLayout1(const TZentrimImage& image, std::string& kitType, std::string& nameLabel, std::string& status) {
    return InstallZentrimModel(image, 1, kitType, nameLabel, status);
}
bool ReadZentrimLayout2(const TZentrimImage& image, std::string& kitType, std::string& nameLabel, std::string& status) {
    return InstallZentrimModel(image, 2, kitType, nameLabel, status);
}
bool ReadZentrimLayout3(const TZentrimImage& image, std::string& kitType, std::string& nameLabel, std::string& status) {
    return InstallZentrimModel(image, 3, kitType, nameLabel, status);
}

TZentrimDownload DownloadZentrimModel() {
    TZentrimDownload result;
    if (ZentrimLoaded()) UnloadZentrimDLL();
    LoadZentrimDLL(ProgramFolder() + ZentrimLibraryName);
    if (!ZentrimLoaded() || !ZentrimMounted()) {
        UnloadZentrimDLL();
        return result;
    }
    result.Ran = true;
    TZentrimImage image;
    ZentrimReadEEPROM(image);
    if (ZentrimImageErased(image)) {
        result.Status = "Zentrim does not contain a valid model!";
        UnloadZentrimDLL();
        return result;
    }
    const int32_t layout = ZentrimImageLayout(image);
    if (layout > 3) {
        // A layout this program cannot read: the kit stays as it is rather than half cleared.
        result.Status = "Error: Zentrim model layout " + IntToStr(layout) + " is not supported";
        UnloadZentrimDLL();
        return result;
    }
    std::string kitType;
    using TReader = bool (*)(const TZentrimImage&, std::string&, std::string&, std::string&);
    const TReader readers[4] = {ReadZentrimLayout0, ReadZentrimLayout1, ReadZentrimLayout2, ReadZentrimLayout3};
    result.Success = readers[layout](image, kitType, result.NameLabel, result.Status);
    if (result.Success) {
        const uint16_t checksum = CalcEEPROMChecksum(image, ZentrimImageHigh);
        const uint16_t stored = static_cast<uint16_t>(image[256] | image[257] << 8);
        result.NameLabel += " Checksum 0x" + IntToHex(checksum, 4) +
                            (checksum == stored ? " => OK" : " => Warning: possibly corrupted model!");
        Calibration.CalStdType = kitType;
        TakeDefaultPictures(kitType);
        result.Status = "Model type " + IntToStr(layout) + " downloaded successfully";
        Calibration.CalStdName = "Zentrim V" + IntToStr(layout);
    } else {
        result.NameLabel = LastKitLabel;
    }
    if (TCalKitView* view = CalKitView()) view->CalKitChanged();
    UnloadZentrimDLL();
    return result;
}

}  // namespace quib
