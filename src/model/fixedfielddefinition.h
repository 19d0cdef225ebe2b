#ifndef FIXEDFIELDDEFINITION_H
#define FIXEDFIELDDEFINITION_H

#include "model/positionedfielddefinition.h"

// One field of a FIXED layout; offset and length in the layout's length unit.
class FixedFieldDefinition : public PositionedFieldDefinition
{
};

#endif // FIXEDFIELDDEFINITION_H
