#pragma once
// The selectors a host passes to VarnInterface (VarnRequests.h) live with the other values of the interface;
// this header stays for hosts that include it by this name.
#include "VarnValues.h"
