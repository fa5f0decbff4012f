#pragma once

#include <functional>
#include <map>

#include <QScrollArea>

namespace ui {

// How a grid is laid out at one width.
struct GridLayout {
    int columns = 1;
    int spacing = 0;           // between cells, both directions
    double aspectRatio = 1.0;  // cell width : height
    bool operator==(const GridLayout&) const = default;
};

// A vertically scrolling grid of `count` cells in rows of `columns`, cell width =
// (width - (columns - 1) x spacing) / columns, height = width / aspect. The layout comes from a rule
// of the available width (the viewport's) and is worked out again on every resize. Cells are made
// by `builder(index)` when they first come into view and kept, or, once `keepOnlyNear` is set, held
// only while near the view; when the layout changes, the cells made so far are made again (so the
// builder can read `layout()`). Tab walks the cells in index order: the cell after (or before) the
// focused one is made (and scrolled to) when Tab leaves it. UI thread only.
class GridView : public QScrollArea {
    Q_OBJECT
public:
    using LayoutRule = std::function<GridLayout(int width)>;
    using CellBuilder = std::function<QWidget*(int index)>;

    GridView(int count, CellBuilder builder, LayoutRule rule, QWidget* parent = nullptr);

    // From now on only the cells of the rows in view and of `marginRows` rows above and below it exist:
    // a cell that leaves them is destroyed, and made again when it comes back. The cell with the
    // keyboard focus stays until the focus leaves it.
    void keepOnlyNear(int marginRows);

    const GridLayout& layout() const { return m_layout; }
    int count() const { return m_count; }
    // The cell at `index` if it has been made, else nullptr.
    QWidget* cell(int index) const;
    QRect cellRect(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    void relayout();
    void buildVisible();
    void dropCellsOutside(const QRect& band);
    void makeCell(int index);
    int focusedCell() const;

    int m_count;
    CellBuilder m_builder;
    LayoutRule m_rule;
    GridLayout m_layout;
    int m_width = 0;
    int m_marginRows = -1;  // -1: every cell made is kept
    std::map<int, QWidget*> m_cells;
};

}  // namespace ui
