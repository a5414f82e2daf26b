#pragma once

#include <QString>

// Paths of pictures in the photo bucket. Records keep only these paths, never addresses.

// A path relative to the bucket: trimmed, without leading "/" and without any leading
// "photos/" (values stored with the bucket name in front still work).
QString normalizePhotoPath(const QString &path);

// "jpg", "png", "webp" or "heic"; "jpeg" and unknown extensions give "jpg", "heif" gives "heic".
QString normalizePhotoExt(const QString &extension);

// The content type the bucket stores for an extension; image/jpeg unless recognised.
QString photoContentType(const QString &extension);

// A name no other upload takes: the instant in microseconds and a secure random number, both
// in base 36, then "." and the normalized extension.
QString makePhotoFilename(const QString &extension);

// "{organization}/{folder}/{file}", the folder without surrounding slashes.
QString buildPhotoPath(const QString &fileName, const QString &folder, const QString &organizationId);

// "products/{milliseconds}_{microseconds in base 36}.jpg": product images are always JPEG and
// live outside the organization folders.
QString makeProductImagePath();
