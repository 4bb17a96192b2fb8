// The sprite of the sprite kit.
#include "ZynSprt.h"

#include "ZynSpBg.h"
