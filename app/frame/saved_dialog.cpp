#include "frame/saved_dialog.h"

#include <memory>

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "frame/action_button.h"
#include "frame/dialog_panel.h"
#include "services/clock.h"
#include "state/dialogs.h"
#include "state/navigator.h"
#include "ui/icons.h"
#include "ui/theme.h"

namespace morphello {

namespace {

constexpr char kTitle[] = "Download complete";
constexpr int kMaxWidth = 360;
constexpr int kBadgeSide = 72;
constexpr std::chrono::milliseconds kAutoClose(2000);

// Closes the dialog's own route wherever it stands: whatever was opened over it (another saved
// dialog, a sheet) stays open, and nothing else is ever closed.
void closeDialog(const QPointer<state::Route>& route) {
    if (route && route->navigator()) route->navigator()->removeRoute(route);
}

// The round badge with the check mark, in the theme's accent colours.
QWidget* makeBadge() {
    const ui::ColorScheme& scheme = ui::Theme::current().colorScheme;
    auto* badge = new QLabel;
    badge->setObjectName("savedDialogBadge");
    badge->setFixedSize(kBadgeSide, kBadgeSide);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFont(ui::iconFont(40));
    badge->setText(ui::iconGlyph("check"));
    badge->setStyleSheet(QString("background: %1; color: %2; border-radius: %3px;")
                             .arg(scheme.primaryContainer.name(), scheme.primary.name())
                             .arg(kBadgeSide / 2));
    badge->setAccessibleName(QStringLiteral("Saved"));
    return badge;
}

QLabel* makeText(const char* name, const QString& text, int size, int weight, const QColor& color) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setFont(ui::Theme::current().font(size, weight));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QString("color: %1; background: transparent;").arg(color.name()));
    return label;
}

QWidget* buildDialog(QString message, std::shared_ptr<QPointer<state::Route>> route) {
    const ui::ColorScheme& scheme = ui::Theme::current().colorScheme;
    auto* panel = new DialogPanel(kTitle, message, kMaxWidth);
    panel->setObjectName("savedDialog");
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 28, 24, 24);
    column->setSpacing(12);
    column->addWidget(makeBadge(), 0, Qt::AlignHCenter);
    column->addWidget(makeText("savedDialogTitle", kTitle, 20, 700, scheme.onSurface));
    column->addWidget(makeText("savedDialogMessage", message, 14, 400, scheme.onSurfaceVariant));
    column->addSpacing(8);
    auto* done = new ActionButton({.label = "Done", .onPressed = [route] { closeDialog(*route); }});
    done->setObjectName("savedDialogDone");
    column->addWidget(done);
    return panel;
}

}  // namespace

void showSavedDialog(const QWidget* page, const QString& message) {
    // Filled once the route exists; the builder runs inside showDialog, before that.
    auto route = std::make_shared<QPointer<state::Route>>();
    *route = state::showDialog(page, [message, route] { return buildDialog(message, route); },
                               {.barrierDismissible = false});
    if (!*route) return;
    // The open flag is the route itself: it is gone (or inactive) once the dialog was closed by any
    // means. The timer belongs to the page, so it does nothing once the page has gone.
    const QPointer<const QWidget> caller = page;
    services::Clock::instance().singleShot(kAutoClose, page, [caller, route] {
        if (!caller || !caller->isVisible()) return;
        closeDialog(*route);
    });
}

}  // namespace morphello
