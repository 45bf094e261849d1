/*
 * Defines a global chain whose bone pointers start out null.
 */
#include "state/IkChain.h"

IkChain ikChain;
