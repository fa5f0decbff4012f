/*
 * Checks how page pictures are loaded for the PDF rows. decodePagePicture scales a file into a
 * box, keeping its proportions and never enlarging, and sets a device pixel ratio so the picture
 * lays out at the file's own size. loadPagePicture runs the same decoding off the UI thread and
 * delivers the result on the UI thread, and only while the owner object still exists. Each test
 * writes its files into its own temporary folder.
 */
#include "frame/page_picture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "imaging/codecs.h"
#include "test_application.h"

using morphello::decodePagePicture;
using morphello::loadPagePicture;

namespace {

// A picture of `width` x `height` whose every pixel is (200, 40, 90), in each format the PDF rows write.
imaging::Bytes page(uint32_t width, uint32_t height, imaging::Format format) {
    imaging::Image image = imaging::makeImage(width, height, 3);
    for (size_t i = 0; i < image.frames[0].data.size(); i += 3) {
        image.frames[0].data[i] = 200;
        image.frames[0].data[i + 1] = 40;
        image.frames[0].data[i + 2] = 90;
    }
    switch (format) {
        case imaging::Format::Jpeg: return imaging::encodeJpeg(image);
        case imaging::Format::Gif: return imaging::encodeGif(image);
        case imaging::Format::Tiff: return imaging::encodeTiff(image);
        case imaging::Format::Bmp: return imaging::encodeBmp(image);
        // PNG for any other format.
        default: return imaging::encodePng(image);
    }
}

QString write(const QTemporaryDir& folder, const QString& name, const imaging::Bytes& bytes) {
    QFile file(folder.filePath(name));
    // EXPECT rather than ASSERT, since this helper returns a value; a failed open is recorded and
    // the path is still returned.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return file.fileName();
}

TEST(PagePicture, everyRowsPageFileFitsItsBoxWithTheSizeItIsLaidOutBy) {
    QTemporaryDir folder;
    struct Case {
        const char* name;
        imaging::Format format;
        QSize file, box, pixels;
        QSizeF laidOut;  // size / devicePixelRatio
    };
    // For 612 x 792 in a 153 x 400 box the width binds: a quarter scale gives 153 x 198, and a
    // ratio of 153/612 lays it out at 612 x 792 again.
    const Case cases[] = {
        // Width-bound and height-bound, in every format; the laid-out size is the file's.
        {"page.png", imaging::Format::Png, {612, 792}, {153, 400}, {153, 198}, {612, 792}},
        {"page.tiff", imaging::Format::Tiff, {612, 792}, {400, 198}, {153, 198}, {612, 792}},
        {"page.bmp", imaging::Format::Bmp, {612, 792}, {153, 400}, {153, 198}, {612, 792}},
        {"page.gif", imaging::Format::Gif, {612, 792}, {153, 400}, {153, 198}, {612, 792}},
        // A JPEG is decoded at a DCT scale at least as wide as the box first: here 1/4, 306 x 396.
        {"page.jpg", imaging::Format::Jpeg, {1224, 1584}, {300, 800}, {300, 388}, {306, 396}},
        // Smaller than the box: its own pixels, never enlarged.
        {"small.tiff", imaging::Format::Tiff, {60, 80}, {300, 400}, {60, 80}, {60, 80}},
        {"small.jpg", imaging::Format::Jpeg, {64, 80}, {300, 400}, {64, 80}, {64, 80}},
    };
    for (const Case& c : cases) {
        const QString path =
            write(folder, c.name, page(uint32_t(c.file.width()), uint32_t(c.file.height()), c.format));
        const QImage picture = decodePagePicture(path, c.box);
        EXPECT_EQ(picture.size(), c.pixels) << c.name;
        const QSizeF laidOut = QSizeF(picture.size()) / picture.devicePixelRatio();
        EXPECT_NEAR(laidOut.width(), c.laidOut.width(), 0.5) << c.name;
        // The height gets a wider tolerance because pixel heights are rounded: for the large JPEG,
        // 388 divided by 300/306 is about 395.8, not 396.
        EXPECT_NEAR(laidOut.height(), c.laidOut.height(), 2.0) << c.name;
        // Red and green of the middle pixel are compared within 12, which leaves room for the
        // lossy formats.
        const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        EXPECT_NEAR(middle.red(), 200, 12) << c.name;
        EXPECT_NEAR(middle.green(), 40, 12) << c.name;
    }
}

TEST(PagePicture, aFileThatIsNoPictureThrows) {
    QTemporaryDir folder;
    // A truncated TIFF, text under a .png name and a path that does not exist must each throw.
    const QString damaged = write(folder, "page_1.tiff", {'I', 'I', 42, 0, 1, 2, 3});
    const QString text = write(folder, "page_2.png", {'h', 'e', 'l', 'l', 'o'});
    for (const QString& path : {damaged, text, folder.filePath("missing.png")})
        EXPECT_ANY_THROW(decodePagePicture(path, {100, 100})) << path.toStdString();
}

TEST(PagePicture, picturesArriveOnTheUiThreadAndNeverForAnOwnerThatHasGone) {
    testApplication();
    QTemporaryDir folder;
    const QString good = write(folder, "page_1.tiff", page(300, 400, imaging::Format::Tiff));
    const QString bad = write(folder, "page_2.tiff", {'n', 'o'});
    QObject owner;
    std::map<QString, QImage> arrived;
    bool onUiThread = true;
    const auto note = [&](const QString& path) {
        return [&, path](QImage picture) {
            // Stays true only if every delivery came on the UI thread.
            onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
            arrived[path] = std::move(picture);
        };
    };
    // More than run at once, and some for owners destroyed before their turn.
    std::vector<std::unique_ptr<QObject>> gone;
    for (int i = 0; i < 6; ++i) {
        gone.push_back(std::make_unique<QObject>());
        loadPagePicture(good, {100, 100}, gone.back().get(),
                        [&](QImage) { ADD_FAILURE() << "a gone owner's picture"; });
    }
    loadPagePicture(good, {100, 100}, &owner, note(good));
    loadPagePicture(bad, {100, 100}, &owner, note(bad));
    // The six owners are destroyed right after their work is queued, before any of it can deliver.
    gone.clear();
    ASSERT_TRUE(waitUntil([&] { return arrived.size() == 2; }));
    EXPECT_TRUE(onUiThread);
    // 300 x 400 fits a 100 x 100 box by its height: a quarter scale gives 75 x 100.
    EXPECT_EQ(arrived[good].size(), QSize(75, 100));
    EXPECT_TRUE(arrived[bad].isNull()) << "a file that does not decode gives a null picture";
    // Events run a little longer so that a late delivery to a destroyed owner would still fail
    // this test while its captures exist.
    processEventsFor(50);
}

}  // namespace
