// The stage of the sprite kit.
#include "ZynSpBg.h"
