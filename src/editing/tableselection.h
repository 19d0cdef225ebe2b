#ifndef TABLESELECTION_H
#define TABLESELECTION_H

#include <QList>
#include <QTableWidget>

#include "editing/fieldvalidation.h"

// The selected ranges of a table, in the order the table returns them, as the
// widget-free edit decisions take them.
inline QList<FieldValidation::Range> selectionRanges(const QTableWidget *table)
{
    QList<FieldValidation::Range> ranges;
    for (const QTableWidgetSelectionRange &r : table->selectedRanges()) {
        FieldValidation::Range range;
        range.top = r.topRow();
        range.bottom = r.bottomRow();
        range.left = r.leftColumn();
        range.right = r.rightColumn();
        ranges << range;
    }
    return ranges;
}

#endif // TABLESELECTION_H
