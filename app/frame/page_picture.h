#pragma once

#include <functional>

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

namespace morphello {

// The picture of the image file at `path`, its first frame as shown (orientation applied), made to
// fit inside `box` (physical pixels) with its proportions, never enlarged. A JPEG decodes at the
// smallest DCT scale that is still at least as wide as needed, then the codec library resizes it.
// The picture's device pixel ratio is set so that size() / devicePixelRatio() is the size of the
// picture as decoded, before it was fitted: the file's own size (for a JPEG decoded at a DCT scale,
// that scale's size, still at least as wide as the box). Views lay the picture out by that size and
// draw these fewer pixels into it.
// Runs in a worker; throws services::FileError or imaging::ImageError, or std::runtime_error when the
// file is no picture.
QImage decodePagePicture(QString path, QSize box);

// Loads the page pictures of the PDF views (results cells, gallery cards, the first-page thumbnail):
// each request is decoded by decodePagePicture in a worker of the pool, a few at a time, and handed
// to `done` on the UI thread: the picture, or a null image when the file cannot be read or decoded.
// A request whose `owner` is destroyed before its turn is never decoded, and `done` is never called
// after `owner` has gone; so a view drops its loads by destroying what asked for them. Nothing is
// kept once handed over. Started on the UI thread.
void loadPagePicture(QString path, QSize box, QObject* owner, std::function<void(QImage picture)> done);

}  // namespace morphello
