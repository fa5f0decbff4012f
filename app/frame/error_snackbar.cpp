#include "frame/error_snackbar.h"

#include <cstdio>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "engine/module/bindings.h"
#include "ui/accessible_role.h"
#include "ui/icons.h"
#include "ui/theme.h"

namespace morphello {

namespace {

const QColor kErrorOrange(0xFF, 0x6F, 0x42);

QLabel* makeText(const char* name, const QString& text, int weight) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setFont(ui::Theme::current().font(14, weight));
    label->setWordWrap(true);
    label->setStyleSheet("color: #1F1F1F; background: transparent;");
    return label;
}

// Read out by assistive technology as it comes in.
class ErrorContent : public QWidget {
protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        ui::announceAlert(this);
    }
};

QWidget* errorContent(const QString& title, const QString& message) {
    auto* content = new ErrorContent;
    content->setObjectName("errorSnackbar");
    ui::setAccessibleRole(content, QAccessible::AlertMessage);
    content->setAccessibleName(title);
    content->setAccessibleDescription(message);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = new ui::Icon("error_outline", 24, kErrorOrange);
    icon->setObjectName("errorSnackbarIcon");
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeText("errorSnackbarTitle", title, 700));
    texts->addWidget(makeText("errorSnackbarMessage", message, 400));
    row->addLayout(texts, 1);
    return content;
}

// The application's window: the root handed to the engine, else (in tests) a shown window that has
// a snack-bar host.
const QWidget* snackBarWindow() {
    // The shell that holds the host sits inside the engine's root (under the design-size scaler), so
    // the host is looked for among the root's descendants, not only its direct children.
    if (QWidget* root = vellum::client::rootWidget()) {
        auto* host = root->findChild<state::SnackBarHost*>();
        return host ? qobject_cast<QWidget*>(host->parent()) : root;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && state::SnackBarHost::of(window)) return window;
    }
    return nullptr;
}

}  // namespace

state::SnackBar errorSnackBar(const QString& title, const QString& message) {
    state::SnackBar bar;
    bar.title = title;
    bar.message = message;
    bar.content = [title, message] { return errorContent(title, message); };
    bar.position = state::SnackBar::Position::Top;
    bar.floating = true;
    bar.duration = std::chrono::milliseconds(3000);
    bar.slideDuration = std::chrono::milliseconds(1000);
    bar.slideCurve = QEasingCurve::OutCirc;
    bar.swipeToDismiss = true;
    bar.background = Qt::white;
    QColor border = kErrorOrange;
    border.setAlphaF(0.35);
    bar.border = border;
    bar.radius = 12;
    bar.shadow = true;
    return bar;
}

void showErrorSnackbar(const QString& title, const QString& message) {
    const QWidget* window = snackBarWindow();
    if (!window) {
        std::fprintf(stderr, "showErrorSnackbar: no window for \"%s\"\n", title.toLocal8Bit().constData());
        return;
    }
    // The host closes a snack bar that is showing before this one comes in.
    state::showSnackBar(window, errorSnackBar(title, message));
}

void showError(const QString& message, const QString& title) {
    showErrorSnackbar(title, message);
}

}  // namespace morphello
