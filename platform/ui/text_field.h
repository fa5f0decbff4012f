#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;

namespace ui {

class IconButton;

// A single-line text field in the application's look: white fill, rounded border, an optional
// leading icon, the hint while empty, and a trailing clear button that the owner shows or hides
// (setClearButtonVisible) and whose tooltip shows when the pointer rests on it.
// The inner line edit has objectName "input"; the clear button "clear".
class TextField : public QWidget {
    Q_OBJECT
public:
    explicit TextField(const QString& hint = {}, const QString& leadingIcon = {}, QWidget* parent = nullptr);

    QString text() const;
    // Replaces the text; emits textChanged when it differs.
    void setText(const QString& text);
    // Empties the text, with the cursor at 0.
    void clear();
    void setClearButtonVisible(bool visible);
    bool isClearButtonVisible() const;
    void setClearTooltip(const QString& tooltip);
    QLineEdit* lineEdit() const { return m_edit; }

signals:
    // Every change of the text, with the whole text.
    void textChanged(const QString& text);
    void clearPressed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_edit;
    IconButton* m_clear;
};

}  // namespace ui
