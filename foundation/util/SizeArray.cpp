/*
 * Defines the virtual destructor out of line, giving the vtable one home.
 */
#include "foundation/util/SizeArray.h"

CSizeArray::~CSizeArray() = default;
