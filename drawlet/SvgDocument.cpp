#include "drawlet/SvgDocument.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace quib {

TSvgDocument::TSvgDocument() = default;
TSvgDocument::~TSvgDocument() = default;

TLoadResult TSvgDocument::Load(const QString& fileName) {
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) return TLoadResult::FileNotOpened;
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) return TLoadResult::FileNotOpened;
    // A renderer whose load fails forgets what it held, so parse into a fresh one and keep the
    // current drawing until the new one is known to be good.
    auto drawing = std::make_unique<QSvgRenderer>();
    if (!drawing->load(text) || !drawing->isValid()) return TLoadResult::NotSvg;
    const QRectF view = drawing->viewBoxF();
    if (!(view.width() > 0 && view.height() > 0) || !std::isfinite(view.width()) ||
        !std::isfinite(view.height()))
        return TLoadResult::NotSvg;
    Drawing = std::move(drawing);
    return TLoadResult::Ok;
}

void TSvgDocument::SetOpacity(float opacity) {
    if (std::isnan(opacity)) return;
    Opacity = std::clamp(opacity, 0.0f, 1.0f);
}

void TSvgDocument::SetRotation(float angle) {
    if (!std::isfinite(angle) || angle == Angle) return;
    Angle = angle;
}

void TSvgDocument::Paint(QPainter& painter, const QRectF& target) const {
    if (!Drawing || Opacity <= 0) return;
    const QRectF view = Drawing->viewBoxF();
    // The rotation works in document units about the document's centre, and only then is the
    // document stretched onto the target: a square picture turned by 90 degrees still fills a
    // wide rectangle.
    const QPointF centre = view.center();
    QTransform rotation;
    rotation.translate(centre.x(), centre.y()).rotateRadians(Angle).translate(-centre.x(), -centre.y());
    QTransform toTarget;
    toTarget.translate(target.x(), target.y())
        .scale(target.width() / view.width(), target.height() / view.height())
        .translate(-view.x(), -view.y());

    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    painter.setOpacity(Opacity);
    painter.setWorldTransform(rotation * toTarget, true);
    // Bounds equal to the view box: the renderer adds no mapping of its own.
    Drawing->render(&painter, view);
    painter.restore();
}

}  // namespace quib
