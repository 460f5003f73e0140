#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace trendmill {

// The image as a JPEG file's bytes, made by libjpeg at its default settings
// (baseline, quality 75). False, with libjpeg's message in `error`, when it fails.
bool encodeJpeg(const QImage& image, QByteArray& out, QString& error);

} // namespace trendmill
