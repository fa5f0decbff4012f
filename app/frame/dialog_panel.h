#pragma once

#include <QString>
#include <QWidget>

namespace morphello {

// The rounded surface of a dialog, at most `maxWidth` logical pixels wide. To assistive technology
// it is a dialog named by `title` and described by `text`. UI thread only.
class DialogPanel : public QWidget {
    Q_OBJECT
public:
    DialogPanel(const QString& title, const QString& text, int maxWidth, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace morphello
