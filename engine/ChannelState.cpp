/*
 * Gives each channel state private copies of the band-edge and hearing-threshold tables.
 */
#include "ChannelState.h"

#include <algorithm>

namespace vesk
{
ChannelState::ChannelState()
{
    std::copy (std::begin (vesk::bandEdgeTable), std::end (vesk::bandEdgeTable), bandEdges);
    std::copy (std::begin (vesk::athTable), std::end (vesk::athTable), athTable);
}
} // namespace vesk
