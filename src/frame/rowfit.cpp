/*
 * Computes each widget's new place in three passes: places grow to their need while elastic places
 * give up room in proportion to what they can spare, growing places share any room up to rowEnd,
 * and positions are rebuilt left to right so each designed gap is kept.
 */
#include "frame/rowfit.h"

#include <algorithm>

namespace RowFit
{

QVector<Place> fit(const QVector<Slot> &rowSlots, int rowEnd)
{
    const int count = rowSlots.size();
    QVector<int> widths(count);
    QVector<int> room(count, 0);
    qint64 wanted = 0;
    qint64 spare = 0;
    for (int i = 0; i < count; ++i) {
        const Slot &slot = rowSlots.at(i);
        // A place never gets narrower than its need here; wanted sums only the shortfalls, and
        // room counts what an elastic place has above its need (a negative need counts as zero).
        widths[i] = std::max(slot.width, slot.need);
        wanted += std::max(0, slot.need - slot.width);
        if (slot.elastic && slot.need < slot.width) {
            room[i] = slot.width - std::max(0, slot.need);
            spare += room[i];
        }
    }

    // The room taken from each elastic place, in proportion to what it can spare;
    // what the rounding leaves goes to the places with the most room left.
    const qint64 take = std::min(wanted, spare);
    if (take > 0) {
        QVector<int> given(count, 0);
        qint64 left = take;
        for (int i = 0; i < count; ++i) {
            // Example: rooms 60 and 60 with 50 wanted give 25 each; rooms 3, 3 and 3 with 5 wanted
            // give 1 each, and the 2 left go to the first and then the second place, since ties go
            // to the lower index.
            given[i] = int(take * room.at(i) / spare);
            left -= given.at(i);
        }
        while (left > 0) {
            int most = -1;
            for (int i = 0; i < count; ++i) {
                if (room.at(i) - given.at(i) > 0 && (most < 0 || room.at(i) - given.at(i) > room.at(most) - given.at(most)))
                    most = i;
            }
            if (most < 0)
                break;
            ++given[most];
            --left;
        }
        for (int i = 0; i < count; ++i)
            widths[i] -= given.at(i);
    }

    // Room left of `rowEnd` goes to the growing places, the rest of the
    // rounding to the last of them.
    if (count > 0) {
        const Slot &last = rowSlots.at(count - 1);
        qint64 end = last.x + last.width;
        for (int i = 0; i < count; ++i)
            end += widths.at(i) - rowSlots.at(i).width;
        qint64 growing = 0;
        int lastGrowing = -1;
        for (int i = 0; i < count; ++i) {
            if (rowSlots.at(i).grows) {
                growing += rowSlots.at(i).width;
                lastGrowing = i;
            }
        }
        const qint64 room = rowEnd - end;
        if (room > 0 && lastGrowing >= 0) {
            qint64 left = room;
            for (int i = 0; i < count; ++i) {
                if (!rowSlots.at(i).grows)
                    continue;
                // Example: 10 pixels of room and growing widths 30 and 40 give shares 4 and 5; the
                // pixel left over goes to the last growing place.
                const qint64 share = growing > 0 ? room * rowSlots.at(i).width / growing : 0;
                widths[i] += int(share);
                left -= share;
            }
            widths[lastGrowing] += int(left);
        }
    }

    QVector<Place> places(count);
    for (int i = 0; i < count; ++i) {
        places[i].width = widths.at(i);
        if (i == 0) {
            places[i].x = rowSlots.at(i).x;
        } else {
            const Slot &before = rowSlots.at(i - 1);
            const int gap = rowSlots.at(i).x - (before.x + before.width);
            places[i].x = places.at(i - 1).x + places.at(i - 1).width + gap;
        }
    }
    return places;
}

} // namespace RowFit
