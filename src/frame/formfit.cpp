/*
 * Widens and moves hand-placed form widgets so their texts fit at the current font, always
 * starting from the designed layout. Each widget's first geometry is saved as a dynamic property,
 * and every later fit measures from that record, so fitting again never builds on an earlier fit.
 * neededWidth measures one widget. fitRow groups widgets into slots, hands the slots to RowFit and
 * shifts each member by its slot's move and widening.
 */
#include "frame/formfit.h"

#include <algorithm>

#include <QCheckBox>
#include <QEvent>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QStyle>
#include <QVariant>
#include <QVector>

#include "frame/rowfit.h"

namespace
{
// Dynamic property names: the saved geometry, the mark set by showTextWhole, and a panel's first
// minimum width.
const char *const kDesignedGeometry = "designedGeometry";
const char *const kTextWhole = "formFitTextWhole";
const char *const kDesignedWidth = "designedFixedWidth";
// Room a line edit keeps on each side of its text (QLineEdit's own margin).
constexpr int kLineEditMargin = 2;

// Room a button keeps around its text (frame and margin of the button).
constexpr int kButtonPadding = 12;
// Narrowest a line edit or a wrapped label becomes to make room for a text.
constexpr int kNarrowestEdit = 40;
constexpr int kNarrowestWrappedLabel = 120;

// Calls a function after each resize of the widget it watches.
class ResizeWatch : public QObject
{
public:
    ResizeWatch(QWidget *watched, std::function<void()> onResize)
        : QObject(watched)
        , m_onResize(std::move(onResize))
    {
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the parent's own resizes count; the event still passes on untouched.
        if (event->type() == QEvent::Resize && watched == parent())
            m_onResize();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onResize;
};

QRect designedGeometry(QWidget *widget)
{
    const QVariant stored = widget->property(kDesignedGeometry);
    if (stored.isValid())
        return stored.toRect();
    // The first call records the current geometry, so it must come before anything resizes the
    // widget.
    widget->setProperty(kDesignedGeometry, widget->geometry());
    return widget->geometry();
}
} // namespace

int FormFit::neededWidth(QWidget *widget, bool *elastic)
{
    // The font of a style sheet reaches a widget when it is polished.
    widget->ensurePolished();
    const QRect designed = designedGeometry(widget);
    *elastic = false;
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (label->wordWrap()) {
            // The narrowest width at which the wrapped text still fits the
            // designed height (the designed width when not even that does).
            int fits = designed.width();
            // Binary search between a width known to be too narrow and one known to fit. Example:
            // a label designed 300 wide starts at 119 and 300; if the text fits the designed
            // height at 200 but not at 199, the search ends at 200 and the label is elastic. A
            // label designed 100 wide starts at 99 and 100, skips the loop and keeps 100.
            int tooNarrow = std::min(designed.width(), kNarrowestWrappedLabel) - 1;
            while (fits - tooNarrow > 1) {
                const int middle = tooNarrow + (fits - tooNarrow) / 2;
                if (label->heightForWidth(middle) <= designed.height())
                    fits = middle;
                else
                    tooNarrow = middle;
            }
            *elastic = fits < designed.width();
            return fits;
        }
        return label->sizeHint().width();
    }
    if (auto *button = qobject_cast<QPushButton *>(widget))
        return button->fontMetrics().horizontalAdvance(button->text()) + kButtonPadding;
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        // A line edit may shrink to 40 pixels, or to its designed width when that is less; unless
        // it is marked to show its text whole, it asks only for that.
        const int narrowest = std::min(designed.width(), kNarrowestEdit);
        if (edit->property(kTextWhole).toBool()) {
            const int need = std::max(narrowest, lineEditWidthFor(edit, edit->text()));
            *elastic = need < designed.width();
            return need;
        }
        *elastic = true;
        return narrowest;
    }
    if (qobject_cast<QComboBox *>(widget)) {
        *elastic = true;
        return widget->sizeHint().width();
    }
    return widget->sizeHint().width();
}

void FormFit::showTextWhole(QLineEdit *edit)
{
    edit->setProperty(kTextWhole, true);
}

int FormFit::lineEditWidthFor(QLineEdit *edit, const QString &text)
{
    edit->ensurePolished();
    const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
    const QMargins textMargins = edit->textMargins();
    const QMargins contentsMargins = edit->contentsMargins();
    // One pixel more for the cursor behind the last character.
    return edit->fontMetrics().horizontalAdvance(text) + 2 * frame + 2 * kLineEditMargin + textMargins.left()
           + textMargins.right() + contentsMargins.left() + contentsMargins.right() + 1;
}

void FormFit::fitHolderToLayout(QWidget *holder)
{
    const QRect designed = designedGeometry(holder);
    // The fonts of a style sheet reach the children when they are polished.
    for (QWidget *child : holder->findChildren<QWidget *>())
        child->ensurePolished();
    if (QLayout *layout = holder->layout())
        layout->invalidate();
    const int need = holder->sizeHint().width();
    holder->setGeometry(designed.x(), designed.y(), std::max(designed.width(), need), designed.height());
}

void FormFit::refitOnResize(QWidget *frame, std::function<void()> fit)
{
    new ResizeWatch(frame, std::move(fit));
}

void FormFit::fitFixedWidthPanel(QWidget *panel)
{
    QVariant designed = panel->property(kDesignedWidth);
    // The first minimum width is saved, so repeated fits never shrink the panel below it.
    if (!designed.isValid()) {
        designed = panel->minimumWidth();
        panel->setProperty(kDesignedWidth, designed);
    }
    int widest = 0;
    for (QWidget *child : panel->findChildren<QWidget *>()) {
        // Only buttons and choosers set the needed width; labels and other children are skipped.
        if (!qobject_cast<QPushButton *>(child) && !qobject_cast<QComboBox *>(child))
            continue;
        child->ensurePolished();
        widest = std::max(widest, child->sizeHint().width());
    }
    const QMargins own = panel->contentsMargins();
    const QMargins inner = panel->layout() ? panel->layout()->contentsMargins() : QMargins();
    // Example: a widest hint of 160, panel margins of 4 on each side and layout margins of 9 on
    // each side need 186.
    const int need = widest + own.left() + own.right() + inner.left() + inner.right();
    panel->setFixedWidth(std::max(designed.toInt(), need));
}

void FormFit::fitRow(const QList<Slot> &row, int rowEnd)
{
    QVector<RowFit::Slot> rowSlots;
    rowSlots.reserve(row.size());
    for (const Slot &members : row) {
        RowFit::Slot slot;
        bool first = true;
        int left = 0;
        int right = 0;
        int extra = 0; // the most any member lacks (negative: the least it can spare)
        for (QWidget *widget : members) {
            bool elastic = false;
            const int need = neededWidth(widget, &elastic);
            const QRect designed = designedGeometry(widget);
            left = first ? designed.left() : std::min(left, designed.left());
            right = first ? designed.left() + designed.width() : std::max(right, designed.left() + designed.width());
            // Example: a caption and a chooser both designed at x 10 and 200 wide, needing 180 and
            // 230, give a slot at 10 that is 200 wide and needs 230.
            extra = first ? need - designed.width() : std::max(extra, need - designed.width());
            slot.elastic = slot.elastic || elastic;
            auto *edit = qobject_cast<QLineEdit *>(widget);
            // The slot is marked as growing when it holds a line edit not marked by showTextWhole.
            slot.grows = slot.grows || (edit && !edit->property(kTextWhole).toBool());
            first = false;
        }
        slot.x = left;
        slot.width = right - left;
        slot.need = slot.width + extra;
        rowSlots.append(slot);
    }

    const QVector<RowFit::Place> places = RowFit::fit(rowSlots, rowEnd);
    for (int i = 0; i < row.size(); ++i) {
        // Every member of a slot moves and widens by the same amounts, so the members keep their
        // designed alignment within the column.
        const int moved = places.at(i).x - rowSlots.at(i).x;
        const int widened = places.at(i).width - rowSlots.at(i).width;
        for (QWidget *widget : row.at(i)) {
            const QRect designed = designedGeometry(widget);
            widget->setGeometry(designed.x() + moved, designed.y(), designed.width() + widened, designed.height());
        }
    }
}
