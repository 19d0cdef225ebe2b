#ifndef OFDFIELDDEFINITION_H
#define OFDFIELDDEFINITION_H

#include "model/positionedfielddefinition.h"

// One field of an OFD or OFD-like layout: type, byte offset and length in the record.
class OFDFieldDefinition : public PositionedFieldDefinition
{
};

#endif // OFDFIELDDEFINITION_H
