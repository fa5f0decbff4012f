/*
 * Tests the convert/download action button and its "File required" dialog. formatDescriptor turns
 * a format word into a readable name with extensions and is used for the dialog text.
 * ConvertButton picks its phase from isConverted: in the convert phase only isConverting makes it
 * busy, and in the download phase only isSaving does. The phase sets the text, colour, icon and
 * callback. Without a file, a tap pushes a dialog onto the page's navigator instead of running a
 * callback. Most tests use ShownPage, whose navigator depth shows whether that dialog is open.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include "frame/convert_button.h"
#include "frame/format_descriptor.h"
#include "frame/upload_placeholder.h"
#include "shown_page.h"
#include "state/navigator.h"
#include "state/route.h"
#include "test_application.h"
#include "ui/focus_ring.h"
#include "ui/icons.h"

using morphello::ConvertButton;
using morphello::ConvertButtonFields;
using morphello::formatDescriptor;

// Table words match in any case and map to a fixed text: "jpeg" and "JPG" share one entry, and
// "Jif" reads as GIF. Any other word is echoed as written both as the name and the extension, so
// "TIF", which is not in the table, gives "TIF (.TIF)".
TEST(FormatDescriptor, wordsOfTheTableAnyCaseOthersAsWritten) {
    struct Case {
        const char* word;
        const char* expected;
    };
    const Case cases[] = {
        {"JPG", "JPEG (.jpg or .jpeg)"},
        {"jpeg", "JPEG (.jpg or .jpeg)"},
        {"Jif", "GIF (.gif)"},
        {"GIF", "GIF (.gif)"},
        {"BMP", "BMP (.bmp)"},
        {"heic", "HEIC (.heic)"},
        {"ICO", "ICO (.ico)"},
        {"png", "PNG (.png)"},
        {"TIFF", "TIFF (.tif or .tiff)"},
        {"WebP", "WEBP (.webp)"},
        {"PDF", "PDF (.pdf)"},
        {"Xyz", "Xyz (.Xyz)"},
        {"TIF", "TIF (.TIF)"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatDescriptor(c.word), QString(c.expected)) << c.word;
}

TEST(ConvertButton, itsPhasesColoursAndBusyState) {
    testApplication();
    struct Case {
        const char* label;
        ConvertButtonFields fields;
        QString text;
        QColor fill;
        QString icon;
        bool busy;
    };
    const QColor green(0x2B, 0xB9, 0x67), blue(0x16, 0x77, 0xFF);
    // Designated initializers must follow the declaration order of ConvertButtonFields, as C++20
    // requires, so new fields in these cases must keep that order.
    const Case cases[] = {
        {"no file",
         {.hasFile = false, .targetLabel = "JPG"},
         "Convert to JPG",
         Qt::white,
         "auto_awesome",
         false},
        {"file", {.hasFile = true, .targetLabel = "JPG"}, "Convert to JPG", green, "auto_awesome", false},
        {"converting", {.hasFile = true, .isConverting = true, .targetLabel = "JPG"}, "", green, "", true},
        {"saving ignored in convert phase",
         {.hasFile = true, .isSaving = true, .targetLabel = "JPG"},
         "Convert to JPG",
         green,
         "auto_awesome",
         false},
        {"converted",
         {.hasFile = true, .isConverted = true, .targetLabel = "ICO"},
         "Download ICO",
         blue,
         "download",
         false},
        {"saving",
         {.hasFile = true, .isConverted = true, .isSaving = true, .targetLabel = "ICO"},
         "",
         blue,
         "",
         true},
        {"converting ignored in download phase",
         {.hasFile = true, .isConverted = true, .isConverting = true, .targetLabel = "ICO"},
         "Download ICO",
         blue,
         "download",
         false},
    };
    for (const Case& c : cases) {
        ConvertButtonFields fields = c.fields;
        // The cases leave the callbacks empty, so no-op callbacks are supplied for the button to
        // hold.
        fields.onConvert = [] {};
        fields.onDownload = [] {};
        ConvertButton button(fields);
        // Only the RGB channels are compared here; a busy button differs from an idle one by
        // alpha, which is checked on its own line below.
        EXPECT_EQ(button.fillColor().rgb(), c.fill.rgb()) << c.label;
        EXPECT_EQ(button.isEnabled(), !c.busy) << c.label;
        // A busy button draws its fill at about 65% opacity and an idle one fully opaque, within a
        // 0.01 tolerance.
        EXPECT_NEAR(button.fillColor().alphaF(), c.busy ? 0.65 : 1.0, 0.01) << c.label;
        // While busy, the button holds an UploadPlaceholder child, and its text and icon are not
        // checked.
        EXPECT_EQ(button.findChild<morphello::UploadPlaceholder*>() != nullptr, c.busy) << c.label;
        if (!c.busy) {
            EXPECT_EQ(button.text(), c.text) << c.label;
            auto* icon = button.findChild<ui::Icon*>("actionButtonIcon");
            ASSERT_NE(icon, nullptr) << c.label;
            EXPECT_EQ(icon->name(), c.icon) << c.label;
            // The icon is white on a filled button with a file and black on the white button
            // without one.
            EXPECT_EQ(icon->color(), c.fields.hasFile ? QColor(Qt::white) : QColor(Qt::black)) << c.label;
        }
    }
}

// With a file, isConverted picks the callback: a tap on the unconverted button counts a convert,
// and a tap on the converted one counts a download, one of each.
TEST(ConvertButton, aTapRunsThePhasesCallbackWithAFile) {
    testApplication();
    int converts = 0, downloads = 0;
    auto fields = [&](bool converted) {
        return ConvertButtonFields{.hasFile = true,
                                   .isConverted = converted,
                                   .targetLabel = "PNG",
                                   .sourceLabel = "BMP",
                                   .onConvert = [&] { ++converts; },
                                   .onDownload = [&] { ++downloads; }};
    };
    ConvertButton convert(fields(false));
    QTest::mouseClick(&convert, Qt::LeftButton);
    ConvertButton download(fields(true));
    QTest::mouseClick(&download, Qt::LeftButton);
    EXPECT_EQ(converts, 1);
    EXPECT_EQ(downloads, 1);
}

// Without a file, a tap never runs either callback, even in the download phase, and the dialog
// names the source format through formatDescriptor. For example, "Jif" gives "GIF (.gif)".
TEST(ConvertButton, withoutAFileATapShowsFileRequiredNamingTheSource) {
    struct Case {
        const char* source;
        bool converted;
        const char* text;
    };
    const Case cases[] = {
        {"BMP", false, "Please select a BMP (.bmp) file to continue."},
        {"Jif", false, "Please select a GIF (.gif) file to continue."},
        {"PDF", true, "Please select a PDF (.pdf) file to continue."},
    };
    for (const Case& c : cases) {
        ShownPage window;
        int taps = 0;
        // Parented to the page, so it is destroyed with the window at the end of each loop pass.
        auto* button = new ConvertButton({.hasFile = false,
                                          .isConverted = c.converted,
                                          .targetLabel = "JPG",
                                          .sourceLabel = c.source,
                                          .onConvert = [&] { ++taps; },
                                          .onDownload = [&] { ++taps; }},
                                         window.page());
        button->show();
        QTest::mouseClick(button, Qt::LeftButton);
        // Lets the navigator carry out the push the tap asked for before depth is read.
        processEventsFor(0);
        EXPECT_EQ(taps, 0);
        // Depth 2 is the page plus the dialog over it.
        ASSERT_EQ(window.navigator()->depth(), 2) << c.source;
        QWidget* dialog = window.navigator()->currentRoute()->content();
        ASSERT_EQ(dialog->objectName(), "fileRequiredDialog");
        EXPECT_EQ(dialog->findChild<QLabel*>("fileRequiredTitle")->text(), "File required");
        EXPECT_EQ(dialog->findChild<QLabel*>("fileRequiredText")->text(), c.text);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog)->role(), QAccessible::Dialog);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog)->text(QAccessible::Name), "File required");
        // "OK" closes it, from the keyboard too.
        QWidget* ok = dialog->findChild<QWidget*>("fileRequiredOk");
        // The dialog must move focus to OK on its own, so that Return reaches it without a click.
        EXPECT_TRUE(ok->hasFocus());
        QTest::keyClick(ok, Qt::Key_Return);
        processEventsFor(300);  // the press shows before it acts
        EXPECT_EQ(window.navigator()->depth(), 1) << c.source;
    }
}

TEST(ConvertButton, aTapOutsideFileRequiredClosesIt) {
    ShownPage window;
    // Opens the dialog directly, without a button, to test only how it closes.
    morphello::showFileRequiredDialog(window.page(), "PNG");
    processEventsFor(0);
    ASSERT_EQ(window.navigator()->depth(), 2);
    window.tapOutside();
    EXPECT_EQ(window.navigator()->depth(), 1);
}

// "OK" as drawn in its dialog: the pixel `inset` pixels in from its left edge, half-way down (a negative
// inset: on the panel beside it).
QColor okEdgePixel(QWidget* dialog, int inset) {
    // The dialog is grabbed as a whole image, and the point inside OK is mapped into dialog
    // coordinates to read the colour drawn there.
    const QWidget* ok = dialog->findChild<QWidget*>("fileRequiredOk");
    const QImage shot = dialog->grab().toImage();
    return shot.pixelColor(ok->mapTo(dialog, QPoint(inset, ok->height() / 2)));
}

TEST(ConvertButton, fileRequiredOkShowsTheFocusRingOnlyWhenTheKeyboardOpenedTheDialog) {
    // The same dialog is opened once by mouse and once by keyboard. Only the keyboard path may
    // show a focus ring on OK.
    for (const bool byKeyboard : {false, true}) {
        SCOPED_TRACE(byKeyboard ? "keyboard" : "mouse");
        ShownPage window;
        auto* button =
            new ConvertButton({.hasFile = false, .targetLabel = "JPG", .sourceLabel = "PNG"}, window.page());
        button->show();
        processEventsFor(0);
        if (byKeyboard) {
            // Tab to the button, as a user does, and press it with Space.
            for (int i = 0; i < 10 && !button->hasFocus(); ++i)
                QTest::keyClick(button->window(), Qt::Key_Tab);
            ASSERT_TRUE(button->hasFocus());
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        processEventsFor(0);
        ASSERT_EQ(window.navigator()->depth(), 2);
        QWidget* dialog = window.navigator()->currentRoute()->content();
        auto* ok = dialog->findChild<QWidget*>("fileRequiredOk");
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(ok->hasFocus());
        EXPECT_EQ(ui::showsFocusRing(ok), byKeyboard);
        // No tint of any kind after a tap: the panel shows through; from the keyboard the ring is there.
        const QRgb panel = okEdgePixel(dialog, -12).rgb();
        if (byKeyboard)
            EXPECT_NE(okEdgePixel(dialog, 2).rgb(), panel);
        else
            for (int inset : {2, 6, 10}) EXPECT_EQ(okEdgePixel(dialog, inset).rgb(), panel) << inset;
    }
}
