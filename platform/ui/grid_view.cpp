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
    const int neighbour = focused + (next ? 1 : -1);
    if (focused >= 0 && neighbour >= 0 && neighbour < m_count && !m_cells.count(neighbour))
        makeCell(neighbour);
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

void GridView::keepOnlyNear(int marginRows) {
    m_marginRows = std::max(0, marginRows);
    buildVisible();
}

void GridView::buildVisible() {
    if (!m_builder || m_count == 0 || m_width <= 0) return;
    const int top = verticalScrollBar()->value();
    QRect visible(0, top, m_width, viewport()->height());
    if (m_marginRows >= 0) {
        const int rowPitch = cellRect(0).height() + m_layout.spacing;
        visible.adjust(0, -m_marginRows * rowPitch, 0, m_marginRows * rowPitch);
        dropCellsOutside(visible);
    }
    for (int index = 0; index < m_count; ++index) {
        const QRect rect = cellRect(index);
        if (rect.top() > visible.bottom()) break;
        if (!rect.intersects(visible) || m_cells.count(index)) continue;
        makeCell(index);
    }
}

void GridView::dropCellsOutside(const QRect& band) {
    const int focused = focusedCell();
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (it->first == focused || cellRect(it->first).intersects(band)) {
            ++it;
            continue;
        }
        // Later, not now: the scroll that got here may have come from an event of that cell.
        it->second->hide();
        it->second->deleteLater();
        it = m_cells.erase(it);
    }
}

void GridView::makeCell(int index) {
    QWidget* cell = m_builder(index);
    if (!cell) return;
    cell->setParent(widget());
    cell->setGeometry(cellRect(index));
    cell->show();
    // A cell made late would otherwise come last in the window's tab chain: put it after the nearest
    // cell before it, or else just before the nearest cell after it.
    const auto after = m_cells.lower_bound(index);
    if (after != m_cells.begin()) {
        QWidget::setTabOrder(std::prev(after)->second, cell);
    } else if (after != m_cells.end()) {
        QWidget::setTabOrder(after->second->previousInFocusChain(), cell);
    }
    m_cells.emplace(index, cell);
}

}  // namespace ui
