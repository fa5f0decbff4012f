#include "ui/grid_view.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QResizeEvent>
#include <QScrollBar>

namespace ui {

GridView::GridView(int count, CellBuilder builder, LayoutRule rule, QWidget* parent)
    : QScrollArea(parent),
      m_count(std::max(0, count)),
      m_builder(std::move(builder)),
      m_rule(std::move(rule)) {
    setObjectName("grid");
    setFrameShape(QFrame::NoFrame);
    // The cells take the focus, not the scrolling frame around them (one Tab stop less).
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    auto* content = new QWidget;
    content->setObjectName("gridContent");
    setWidget(content);
    // After setWidget, which turns the content's fill on: the grid shows what lies behind it.
    content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

QWidget* GridView::cell(int index) const {
    auto it = m_cells.find(index);
    return it == m_cells.end() ? nullptr : it->second;
}

QRect GridView::cellRect(int index) const {
    const int columns = std::max(1, m_layout.columns);
    const double cellWidth = std::max(0.0, (m_width - (columns - 1) * m_layout.spacing) / double(columns));
    const double cellHeight = m_layout.aspectRatio > 0 ? cellWidth / m_layout.aspectRatio : cellWidth;
    const int row = index / columns, column = index % columns;
    const double x = column * (cellWidth + m_layout.spacing);
    const double y = row * (cellHeight + m_layout.spacing);
    // Edges are rounded from the exact positions so the cells tile without gaps or drift.
    const int left = static_cast<int>(std::lround(x)), top = static_cast<int>(std::lround(y));
    return QRect(left, top, static_cast<int>(std::lround(x + cellWidth)) - left,
                 static_cast<int>(std::lround(y + cellHeight)) - top);
}

void GridView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    relayout();
}

void GridView::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    buildVisible();
}

bool GridView::focusNextPrevChild(bool next) {
    // Only made cells can take the focus: without this, Tab would leave the grid at the last cell
    // in view and never reach the others.
    const int focused = focusedCell();
    if (next && focused >= 0 && focused + 1 < m_count && !m_cells.count(focused + 1)) makeCell(focused + 1);
    return QScrollArea::focusNextPrevChild(next);
}

int GridView::focusedCell() const {
    const QWidget* focus = QApplication::focusWidget();
    for (const auto& [index, cell] : m_cells) {
        if (cell == focus || cell->isAncestorOf(focus)) return index;
    }
    return -1;
}

void GridView::relayout() {
    m_width = viewport()->width();
    const GridLayout layout = m_rule ? m_rule(m_width) : GridLayout{};
    if (!(layout == m_layout)) {
        m_layout = layout;
        // Cells may depend on the layout (an icon size per column count): make them again.
        for (auto& [index, cell] : m_cells) delete cell;
        m_cells.clear();
    }
    const int rows = (m_count + std::max(1, m_layout.columns) - 1) / std::max(1, m_layout.columns);
    const int height = m_count == 0 ? 0 : cellRect(m_count - 1).bottom() + 1;
    widget()->resize(m_width, rows == 0 ? 0 : height);
    for (auto& [index, cell] : m_cells) cell->setGeometry(cellRect(index));
    buildVisible();
}

void GridView::buildVisible() {
    if (!m_builder || m_count == 0 || m_width <= 0) return;
    const int top = verticalScrollBar()->value();
    const QRect visible(0, top, m_width, viewport()->height());
    for (int index = 0; index < m_count; ++index) {
        const QRect rect = cellRect(index);
        if (rect.top() > visible.bottom()) break;
        if (!rect.intersects(visible) || m_cells.count(index)) continue;
        makeCell(index);
    }
}

void GridView::makeCell(int index) {
    QWidget* cell = m_builder(index);
    if (!cell) return;
    cell->setParent(widget());
    cell->setGeometry(cellRect(index));
    cell->show();
    // A cell made late would otherwise come last in the window's tab chain.
    if (QWidget* previous = this->cell(index - 1)) QWidget::setTabOrder(previous, cell);
    m_cells.emplace(index, cell);
}

}  // namespace ui
