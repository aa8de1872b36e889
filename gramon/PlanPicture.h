#pragma once
// The plan picture as the monitor shows it: the ".prd" file beside a plan file, a Windows bitmap
// with a 40- or 12-byte header and its colour table, the rows right after the table. The file
// header's size and offset fields are not used. Every size is checked against the file's length.
#include "Dib.h"

#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace gramon {

struct PlanPictureRead {
    QImage image;        // RGB32; null when errorText is not 0
    int errorText = 0;   // 0, 61205 (too big) or 61206 (no picture)
};

using varnel::planPicturePath;

// Decodes the bytes of a picture file.
PlanPictureRead decodePlanPicture(QByteArrayView file);

} // namespace gramon
