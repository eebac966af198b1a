#include "zoca/ZOCADlg.h"

#include "tests/zoca/ZocaTestSupport.h"
#include "zoca/CertViewer.h"
#include "zoca/ZOCA.h"
#include "zoca/ZocaShell.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>

using namespace quib;
using namespace quib::test;

namespace {

// Answers zoca's message boxes from a script: every box must be the next one expected, with its
// caption, text and icon; one more fails the test. Web pages are recorded, not opened.
class TScriptedShell {
public:
    TScriptedShell() : Saved(ZocaShell()) {
        ZocaShell().MessageBox = [this](const TMessageBoxRequest& r) { return Respond(r); };
        ZocaShell().OpenUrl = [this](const QString& url) {
            OpenedUrls << url;
            return true;
        };
    }
    ~TScriptedShell() {
        for (const auto& e : Expected)
            ADD_FAILURE() << "expected message box did not come: " << e.Caption.toStdString() << ": "
                          << e.Text.toStdString();
        ZocaShell() = Saved;
    }
    void Expect(const QString& caption, const QString& text, TMsgAnswer answer = TMsgAnswer::Ok) {
        Expected.push_back({caption, text, answer});
    }
    QStringList OpenedUrls;

private:
    struct TBox {
        QString Caption, Text;
        TMsgAnswer Answer;
    };
    TMsgAnswer Respond(const TMessageBoxRequest& r) {
        TMsgAnswer none = r.Buttons == TMsgButtons::YesNo ? TMsgAnswer::No : TMsgAnswer::Ok;
        if (Expected.empty()) {
            ADD_FAILURE() << "unexpected message box: " << r.Caption.toStdString() << ": "
                          << r.Text.toStdString();
            return none;
        }
        TBox e = Expected.front();
        Expected.pop_front();
        EXPECT_EQ(r.Caption, e.Caption);
        EXPECT_EQ(r.Text.toStdString(), e.Text.toStdString());
        TMsgIcon icon = e.Caption == "Question"  ? TMsgIcon::Question
                        : e.Caption == "Warning" ? TMsgIcon::Warning
                        : e.Caption == "Success" ? TMsgIcon::Information
                                                 : TMsgIcon::Error;
        EXPECT_EQ(r.Icon, icon) << e.Caption.toStdString();
        EXPECT_EQ(r.Buttons, e.Caption == "Question" ? TMsgButtons::YesNo : TMsgButtons::Ok);
        return e.Answer;
    }
    TZocaShell Saved;
    std::deque<TBox> Expected;
};

const QString Installed = "The certificate is stored successfully.";
const QString AlreadyInstalled = "The Certificate is already installed on this system.";
const QString Deleted = "The certificate is DELETED successfully.";

// The system's text for an error number, as the boxes add it.
QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString InstallQuestion() {
    return QString("Ready to install the certificate in the MicroSoft Certificate store?\r\rMD5: ") +
           ZocaMD5 + "\rSHA-256: " + ZocaSHA256;
}

class ZocaDialog : public ::testing::Test {
protected:
    TStoreDir Stores;
    TScriptedShell Shell;

    QString StoreOf(const char* name) const { return name == std::string("Root") ? Stores.Root() : Stores.TrustedPublisher(); }
    void PutCopy(const char* store, const char* file) { WriteFile(StoreOf(store) + "/" + file, ZocaRootCertificatePem); }
    // The names of the files of a store that hold the certificate.
    QStringList Copies(const char* store) const {
        QStringList copies;
        for (const QString& name : FileNames(StoreOf(store))) {
            std::string content = ReadFile(StoreOf(store) + "/" + name);
            TBytes der;
            int error = 0;
            if (DecodePemCertificate(content, der, error) && der == ZocaDer()) copies << name;
        }
        return copies;
    }
};

}  // namespace

TEST_F(ZocaDialog, KeepsItsTextsControlsAndOrder) {
    CZOCADlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.windowTitle(), "ZOCA - Install the Root certificate V2");
    // Written out here rather than taken from the code, so that a slip in the text shows.
    EXPECT_EQ(dialog.StaticIntro->text(),
              "This tool will install the X509 ZOCA ROOT Certificate V2 on your system!\n\n"
              "The Certificate can be used to validate drivers (and software) that can be installed on "
              "this system. Driver validation by this Certificate is mandatory on Windows8 x64 systems.\n\n"
              "The certificate will be installed on the LOCAL_MACHINE/Root and the "
              "LOCAL_MACHINE/TrustedPublisher store. After installing the root certificate, a driver (or "
              "program) signed with a client certificate from the root certificate can be installed on "
              "this system! If you do not want this, don't press \"Install Cert\".\n");
    EXPECT_EQ(QString(ZocaIntroText).count("\r\n"), 5);  // every line break is CR LF
    EXPECT_EQ(dialog.StaticWebsite->text(), QString("Website ZOCA - ") + ZocaWebAddress);
    EXPECT_EQ(dialog.EditCert->toPlainText(), DisplayText(ZocaRootCertificatePem));
    EXPECT_TRUE(dialog.EditCert->isReadOnly());
    EXPECT_TRUE(dialog.ButtonExit->isDefault());
    EXPECT_EQ(dialog.ActionAbout->text(), "&About ZOCA...");

    // Keyboard focus walks the controls in the dialog's order.
    std::vector<QPushButton*> buttons = {dialog.ButtonGoto, dialog.ButtonShowCert, dialog.ButtonDeleteCert,
                                         dialog.ButtonInstallCert, dialog.ButtonExit};
    QStringList texts;
    for (QPushButton* b : buttons) texts << b->text();
    EXPECT_EQ(texts, (QStringList{"Goto", "Show Cert", "Delete Cert", "Install Cert", "Exit"}));
    QWidget* w = dialog.ButtonGoto;
    std::vector<QWidget*> chain;
    for (int i = 0; i < 6; ++i, w = w->nextInFocusChain()) {
        while (w->focusPolicy() == Qt::NoFocus) w = w->nextInFocusChain();
        chain.push_back(w);
    }
    EXPECT_EQ(chain, (std::vector<QWidget*>{dialog.ButtonGoto, dialog.EditCert, dialog.ButtonShowCert,
                                            dialog.ButtonDeleteCert, dialog.ButtonInstallCert, dialog.ButtonExit}));

    // Every text fits its place, and every place lies inside the dialog.
    EXPECT_LE(dialog.StaticIntro->heightForWidth(dialog.StaticIntro->width()), dialog.StaticIntro->height());
    EXPECT_LE(dialog.StaticWebsite->sizeHint().width(), dialog.StaticWebsite->width());
    for (QPushButton* b : buttons) {
        EXPECT_LT(b->fontMetrics().horizontalAdvance(b->text()), b->width()) << b->text().toStdString();
        EXPECT_TRUE(dialog.rect().contains(b->geometry())) << b->text().toStdString();
    }
}

TEST_F(ZocaDialog, Install) {
    struct Case {
        const char* name;
        bool inRoot, inPublisher;
        TMsgAnswer answer;
        QString result;  // the box after the question, if any
        QStringList rootAfter, publisherAfter;
    } cases[] = {
        {"empty stores", false, false, TMsgAnswer::Yes, Installed, {"ZOCA.crt"}, {"ZOCA.crt"}},
        // Root is written again (its copy replaced), then TrustedPublisher.
        {"only Root", true, false, TMsgAnswer::Yes, Installed, {"ZOCA.crt"}, {"ZOCA.crt"}},
        {"only TrustedPublisher", false, true, TMsgAnswer::Yes, Installed, {"ZOCA.crt"}, {"ZOCA.crt"}},
        {"both", true, true, TMsgAnswer::Yes, AlreadyInstalled, {"old.pem"}, {"old.pem"}},
        {"answered No", false, false, TMsgAnswer::No, "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStoreDir stores;
        if (c.inRoot) WriteFile(stores.Root() + "/old.pem", ZocaRootCertificatePem);
        if (c.inPublisher) WriteFile(stores.TrustedPublisher() + "/old.pem", ZocaRootCertificatePem);
        CZOCADlg dialog;
        ASSERT_TRUE(dialog.OnInitDialog());
        Shell.Expect("Question", InstallQuestion(), c.answer);
        if (!c.result.isEmpty()) Shell.Expect(c.result == Installed ? "Success" : "Warning", c.result);
        dialog.ButtonInstallCert->click();
        EXPECT_EQ(FileNames(stores.Root()), c.rootAfter);
        EXPECT_EQ(FileNames(stores.TrustedPublisher()), c.publisherAfter);
    }
}

TEST_F(ZocaDialog, InstallIntoAnUnusableRootLeavesTrustedPublisherUntouched) {
    {
        SCOPED_TRACE("a file where the Root folder should be");
        WriteFile(Stores.Root(), "not a folder");
        CZOCADlg dialog;
        ASSERT_TRUE(dialog.OnInitDialog());
        Shell.Expect("Question", InstallQuestion(), TMsgAnswer::Yes);
        // Once: the check whether it is installed already fails, and adding could not do better.
        Shell.Expect("Crypt error", "failed to open system store 'Root': #20 (" + Reason(ENOTDIR) +
                                        ")\r\nStore folder: " + Stores.Root());
        dialog.ButtonInstallCert->click();
        EXPECT_FALSE(QFileInfo::exists(Stores.TrustedPublisher()));
        QFile::remove(Stores.Root());
    }
    {
        SCOPED_TRACE("a Root folder the user may not write");
        QDir().mkpath(Stores.Root());
        CZOCADlg dialog;
        ASSERT_TRUE(dialog.OnInitDialog());
        Shell.Expect("Question", InstallQuestion(), TMsgAnswer::Yes);
        Shell.Expect("Crypt error", "failed to add certificate to system store 'Root': #13 (" +
                                        Reason(EACCES) + ")\r\nStore folder: " + Stores.Root());
        {
            TWithoutWriteRights readOnly(Stores.Root());
            ASSERT_TRUE(readOnly.Ok);
            dialog.ButtonInstallCert->click();
        }
        EXPECT_EQ(FileNames(Stores.Root()), QStringList());
        EXPECT_FALSE(QFileInfo::exists(Stores.TrustedPublisher()));
    }
}

TEST_F(ZocaDialog, FailureAtTheSecondStoreSaysWhereTheCertificateIsNow) {
    enum class TBlock { ReadOnly, File };  // how TrustedPublisher fails
    struct Case {
        const char* name;
        bool install;
        TBlock block;
        bool inRoot, inPublisher;  // before
        QString error;             // the failing step, before the system's text
        QString where;             // the last line of the box; the store folders follow "%1" and "%2"
    } cases[] = {
        {"install, publisher read-only", true, TBlock::ReadOnly, false, false,
         "failed to add certificate to system store 'TrustedPublisher': #13",
         "The certificate is now only in the store 'Root' (%1)."},
        {"install, publisher no folder", true, TBlock::File, false, false,
         "failed to open system store 'TrustedPublisher': #20",
         "The certificate is now only in the store 'Root' (%1)."},
        // The old copy could not be replaced, but it is there.
        {"install, publisher read-only with a copy", true, TBlock::ReadOnly, false, true,
         "failed to add certificate to system store 'TrustedPublisher': #13",
         "The certificate is now in both stores, 'Root' and 'TrustedPublisher'."},
        {"delete, publisher read-only", false, TBlock::ReadOnly, true, true,
         "failed to delete certificate from system store 'TrustedPublisher': #13",
         "The certificate is now only in the store 'TrustedPublisher' (%2)."},
        {"delete, publisher no folder", false, TBlock::File, true, false,
         "failed to open system store 'TrustedPublisher': #20", "The certificate is now in neither store."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStoreDir stores;
        QDir().mkpath(stores.Root());
        // Root stays writable for the user the test becomes while TrustedPublisher is read-only.
        chmod(stores.Root().toLocal8Bit().constData(), 0777);
        if (c.inRoot) WriteFile(stores.Root() + "/old.pem", ZocaRootCertificatePem);
        if (c.inPublisher) WriteFile(stores.TrustedPublisher() + "/old.pem", ZocaRootCertificatePem);
        if (c.block == TBlock::File) WriteFile(stores.TrustedPublisher(), "not a folder");
        if (c.block == TBlock::ReadOnly) QDir().mkpath(stores.TrustedPublisher());

        CZOCADlg dialog;
        ASSERT_TRUE(dialog.OnInitDialog());
        if (c.install) Shell.Expect("Question", InstallQuestion(), TMsgAnswer::Yes);
        const QString reason = Reason(c.block == TBlock::File ? ENOTDIR : EACCES);
        Shell.Expect(
            "Crypt error",
            c.error + " (" + reason + ")\r\nStore folder: " + stores.TrustedPublisher() + "\r\n\r\n" +
                QString(c.where).replace("%1", stores.Root()).replace("%2", stores.TrustedPublisher()));
        {
            std::unique_ptr<TWithoutWriteRights> readOnly;
            if (c.block == TBlock::ReadOnly)
                readOnly = std::make_unique<TWithoutWriteRights>(stores.TrustedPublisher());
            ASSERT_TRUE(!readOnly || readOnly->Ok);
            (c.install ? dialog.ButtonInstallCert : dialog.ButtonDeleteCert)->click();
        }
        // The first store did change.
        EXPECT_EQ(FileNames(stores.Root()), c.install ? QStringList{"ZOCA.crt"} : QStringList{});
    }
}

TEST_F(ZocaDialog, Delete) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> copies;  // store, file
    } cases[] = {
        {"in neither store", {}},
        {"only in TrustedPublisher", {{"TrustedPublisher", "ZOCA.crt"}}},
        {"several copies in both", {{"Root", "ZOCA.crt"}, {"Root", "other-name.pem"}, {"TrustedPublisher", "ZOCA.crt"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto [store, file] : c.copies) PutCopy(store, file);
        WriteFile(Stores.Root() + "/unrelated.crt", OtherCertificatePem());
        CZOCADlg dialog;
        ASSERT_TRUE(dialog.OnInitDialog());
        Shell.Expect("Success", Deleted);
        dialog.ButtonDeleteCert->click();
        EXPECT_EQ(Copies("Root"), QStringList());
        EXPECT_EQ(Copies("TrustedPublisher"), QStringList());
        EXPECT_EQ(FileNames(Stores.Root()), QStringList{"unrelated.crt"});
    }
}

TEST_F(ZocaDialog, FailedDeleteIsNoSuccess) {
    PutCopy("Root", "ZOCA.crt");
    PutCopy("TrustedPublisher", "ZOCA.crt");
    CZOCADlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    Shell.Expect("Crypt error", "failed to delete certificate from system store 'Root': #13 (" +
                                    Reason(EACCES) + ")\r\nStore folder: " + Stores.Root());
    {
        TWithoutWriteRights readOnly(Stores.Root());
        ASSERT_TRUE(readOnly.Ok);
        dialog.ButtonDeleteCert->click();
    }
    EXPECT_EQ(Copies("Root"), QStringList{"ZOCA.crt"});
    EXPECT_EQ(Copies("TrustedPublisher"), QStringList{"ZOCA.crt"});
}

TEST_F(ZocaDialog, QuietStartClosesOnlyWhenBothStoresHoldIt) {
    struct Case { bool quiet, inRoot, inPublisher, shown; } cases[] = {
        {true, true, true, false},
        {true, true, false, true},
        {true, false, true, true},
        {true, false, false, true},
        {false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quiet << c.inRoot << c.inPublisher);
        TStoreDir stores;
        if (c.inRoot) WriteFile(stores.Root() + "/ZOCA.crt", ZocaRootCertificatePem);
        if (c.inPublisher) WriteFile(stores.TrustedPublisher() + "/ZOCA.crt", ZocaRootCertificatePem);
        CZOCADlg dialog;
        dialog.Quiet = c.quiet;
        EXPECT_EQ(dialog.OnInitDialog(), c.shown);
        EXPECT_FALSE(dialog.LoadFailed);
    }
}

TEST_F(ZocaDialog, ProgramTakesQuietFromTheCommandLine) {
    struct Case { QStringList parameters; bool quiet; } cases[] = {
        {{"/Quiet"}, true},
        {{"-quiet"}, true},
        {{"/QUIET"}, true},
        {{"some-file", "-qUiEt"}, true},
        {{"Quiet"}, false},    // not a flag
        {{"--quiet"}, false},  // the flag would be "-quiet"
        {{"/quietly"}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        CCustomCommandLineInfo info;
        CZOCAApp::ParseCommandLine(c.parameters, info);
        EXPECT_EQ(info.Quiet, c.quiet) << c.parameters.join(' ').toStdString();
    }

    // The whole program: with both copies in place it ends without showing its dialog; with
    // one store missing it shows it and ends when the user exits.
    PutCopy("Root", "ZOCA.crt");
    for (bool both : {true, false}) {
        if (both) PutCopy("TrustedPublisher", "ZOCA.crt");
        else QFile::remove(Stores.TrustedPublisher() + "/ZOCA.crt");
        bool shown = false;
        QTimer::singleShot(0, [&shown] {
            if (auto* modal = qobject_cast<CZOCADlg*>(QApplication::activeModalWidget())) {
                shown = true;
                modal->ButtonExit->click();
            }
        });
        EXPECT_EQ(CZOCAApp().InitInstance({"/quiet"}), 0);
        EXPECT_EQ(shown, !both);
        QCoreApplication::processEvents();
    }
}

TEST_F(ZocaDialog, CertificateThatCannotBeLoadedEndsTheProgram) {
    struct Case { const char* pem; QString message; } cases[] = {
        {"not a certificate", "Error in CryptStringToBinaryA #74 (" + Reason(EBADMSG) + ")"},
        {"-----BEGIN CERTIFICATE-----\r\nAAAA\r\n-----END CERTIFICATE-----\r\n",
         "Error in CertCreateCertificateContext #74 (" + Reason(EBADMSG) + ")"},
    };
    for (const auto& c : cases) {
        Shell.Expect("Crypt error", c.message);
        CZOCADlg dialog(nullptr, c.pem);
        EXPECT_EQ(dialog.DoModal(), -1);  // returns at once, without a dialog to answer
        EXPECT_TRUE(dialog.LoadFailed);
    }
}

TEST_F(ZocaDialog, ShowOpensAReadOnlyViewerWithTheFingerprints) {
    CZOCADlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.ButtonShowCert->click();
    ASSERT_TRUE(dialog.Viewer);
    TCertViewer* viewer = dialog.Viewer;
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), "ZOCA, the ROOT Certificate");
    EXPECT_EQ(viewer->EditSHA256->text(), ZocaSHA256);
    EXPECT_EQ(viewer->EditSHA1->text(), ZocaSHA1);
    EXPECT_EQ(viewer->EditMD5->text(), ZocaMD5);
    EXPECT_NE(viewer->EditSubject->text().indexOf("ZOCA Root CA"), -1);
    EXPECT_EQ(viewer->EditIssuer->text(), viewer->EditSubject->text());
    EXPECT_FALSE(viewer->EditValidFrom->text().isEmpty());
    EXPECT_FALSE(viewer->EditSerialNumber->text().isEmpty());
    for (QLineEdit* edit : viewer->findChildren<QLineEdit*>()) EXPECT_TRUE(edit->isReadOnly());
    viewer->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog.Viewer);
}

TEST_F(ZocaDialog, GotoOpensTheWebPageAndTheMenuTheAboutBox) {
    CZOCADlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.ButtonGoto->click();
    EXPECT_EQ(Shell.OpenedUrls, QStringList{ZocaWebAddress});

    dialog.ActionAbout->trigger();
    ASSERT_TRUE(dialog.AboutBox);
    EXPECT_TRUE(dialog.AboutBox->isVisible());
    EXPECT_EQ(dialog.AboutBox->windowTitle(), "About ZOCA");
    EXPECT_EQ(dialog.AboutBox->StaticVersion->text(), "ZOCA, Version 1.0");
    EXPECT_TRUE(dialog.AboutBox->ButtonOK->isDefault());
    dialog.AboutBox->ButtonOK->click();
    EXPECT_FALSE(dialog.AboutBox->isVisible());
}
