// drawlet/SvgDocument.h
#pragma once
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QSvgRenderer;

namespace quib {

// Results of TSvgDocument::Load; the values are those LoadGraph hands to the host.
enum class TLoadResult { Ok = 0, FileNotOpened = 1, NotSvg = 2 };

// The one drawing of the library with its opacity and rotation. A document without a drawing is
// empty and paints nothing.
class TSvgDocument {
public:
    TSvgDocument();
    ~TSvgDocument();
    TSvgDocument(const TSvgDocument&) = delete;
    TSvgDocument& operator=(const TSvgDocument&) = delete;

    // Replaces the drawing by the one in the file; on failure the document stays as it was.
    // Opacity and rotation belong to the document and survive a new drawing.
    TLoadResult Load(const QString& fileName);

    // Clamped to 0 .. 1; a non-number is ignored.
    void SetOpacity(float opacity);
    // Radians, clockwise on screen, about the centre of the document; a non-number is ignored.
    void SetRotation(float angle);

    // Paints the drawing stretched into target (device pixels of the painter).
    void Paint(QPainter& painter, const QRectF& target) const;

private:
    std::unique_ptr<QSvgRenderer> Drawing;
    float Opacity = 1;  // 0 .. 1
    float Angle = 0;    // radians
};

}  // namespace quib
