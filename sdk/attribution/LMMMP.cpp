/*
 * Raises the start event of the attribution family and clears its listeners.
 */
#include "sdk/attribution/LMMMP.h"

namespace sdk {

void LMMMP::Init() { Initialisation.Raise(); }

void LMMMP::ResetProcessState() { Initialisation.Clear(); }

}  // namespace sdk
