// The growable arrays: the untyped vector_base, the list of strings with split, and the byte array.
#pragma once

#include "base/byte_vector.h"
#include "base/string_vector.h"
#include "base/vector_base.h"
