#include "battle/ai/CommandLayerStandIns.h"
