/*
 * Tests preview decoding. previewDecodeWidth turns a region's logical size and device pixel ratio
 * into a pixel width, and decodePreview decodes a file at that width with its height in
 * proportion. PreviewImage shows an animated placeholder while a worker decodes, then either the
 * picture or a still grey placeholder. Test files go into a temporary folder.
 */
#include <gtest/gtest.h>

#include <limits>

#include <QFile>
#include <QTemporaryDir>

#include "frame/preview_image.h"
#include "frame/upload_placeholder.h"
#include "imaging/codecs.h"
#include "test_application.h"

using morphello::decodePreview;
using morphello::previewDecodeWidth;
using morphello::PreviewImage;

namespace {

// A region with no bound on that side.
constexpr qreal unbounded = std::numeric_limits<qreal>::infinity();

QString writeFile(const QTemporaryDir& folder, const QString& name, const imaging::Bytes& bytes) {
    const QString path = folder.path() + "/" + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return path;
}

imaging::Bytes picture(uint32_t width, uint32_t height, bool jpeg) {
    imaging::Image image = imaging::makeImage(width, height, 3);
    // Bytes cycle through 0 to 250 so the picture is not one flat colour.
    for (size_t i = 0; i < image.frames[0].data.size(); ++i) image.frames[0].data[i] = uint8_t(i % 251);
    return jpeg ? imaging::encodeJpeg(image) : imaging::encodePng(image);
}

}  // namespace

TEST(PreviewImage, theDecodeWidthCases) {
    struct Case {
        std::optional<qreal> width;
        std::optional<qreal> height;
        qreal ratio;
        int expected;
    };
    // The width is the logical width times the ratio, rounded; a missing side behaves like an
    // unbounded one, a bounded height alone gives 350 at ratio 1, results are capped at 1600 and
    // are at least 1.
    const Case cases[] = {
        {300, 500, 1.5, 450},
        {245, 500, 2.5, 613},  // 612.5 rounds away from zero
        {unbounded, unbounded, 2, 800},
        {std::nullopt, std::nullopt, 2, 800},
        {unbounded, 350, 1, 350},
        {2000, 500, 1, 1600},
        {900, 500, 2, 1600},  // the cap holds on every display
        {0, 500, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(previewDecodeWidth(c.width, c.height, c.ratio), c.expected)
            << c.width.value_or(-1) << " x " << c.height.value_or(-1) << " @" << c.ratio;
    }
}

TEST(PreviewImage, aPictureDecodesAtTheWidthAskedHeightInProportionNeverEnlarged) {
    QTemporaryDir folder;
    struct Case {
        const char* name;
        uint32_t width, height;
        bool jpeg;
        int decodeWidth;
        QSize expected;
    };
    // 4000 x 3000 at 450 wide gives a height of 337.5, rounded to 338.
    const Case cases[] = {
        {"big.jpg", 4000, 3000, true, 450, {450, 338}},
        {"big.png", 1200, 600, false, 450, {450, 225}},
        {"small.png", 100, 50, false, 450, {100, 50}},
    };
    for (const Case& c : cases) {
        const QString path = writeFile(folder, c.name, picture(c.width, c.height, c.jpeg));
        EXPECT_EQ(decodePreview(path, c.decodeWidth).size(), c.expected) << c.name;
    }
}

TEST(PreviewImage, aFileThatIsNoPictureShowsTheGreyPlaceholder) {
    testApplication();
    QTemporaryDir folder;
    const QString text = writeFile(folder, "notes.png", {'h', 'e', 'l', 'l', 'o'});
    EXPECT_THROW(decodePreview(text, 100), std::exception);
    PreviewImage preview(text);
    // Loading: the animation, until the worker has answered (which may be at once, once it is sized).
    EXPECT_EQ(preview.phase(), PreviewImage::Phase::Loading);
    preview.resize(300, 200);
    preview.show();
    ASSERT_TRUE(waitUntil([&] { return preview.phase() != PreviewImage::Phase::Loading; }, 10000));
    // A failed decode ends in a still 90 x 90 placeholder named previewFailed.
    EXPECT_EQ(preview.phase(), PreviewImage::Phase::Failed);
    auto* failed = preview.findChild<morphello::UploadPlaceholder*>("previewFailed");
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(failed->fields().animated);
    EXPECT_EQ(failed->size(), QSize(90, 90));
}

TEST(PreviewImage, aPictureIsShownAtTheWidthOfItsRegion) {
    testApplication();
    QTemporaryDir folder;
    const QString path = writeFile(folder, "photo.jpg", picture(2400, 1600, true));
    PreviewImage preview(path);
    preview.resize(300, 200);
    preview.show();
    auto* loading = preview.findChild<morphello::UploadPlaceholder*>();
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->fields().animated);
    ASSERT_TRUE(waitUntil([&] { return preview.phase() == PreviewImage::Phase::Shown; }, 10000));
    // The width asked of the worker follows from the 300 x 200 region and the widget's device
    // pixel ratio, and the picture comes back at exactly that width with the loading placeholder
    // gone.
    EXPECT_EQ(preview.requestedWidth(), previewDecodeWidth(300, 200, preview.devicePixelRatioF()));
    EXPECT_EQ(preview.picture().width(), preview.requestedWidth());
    EXPECT_EQ(preview.findChild<morphello::UploadPlaceholder*>(), nullptr);
}
