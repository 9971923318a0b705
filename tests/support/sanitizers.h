// SPDX-License-Identifier: MIT
// ZENTRAX_ADDRESS_SANITIZER is 1 in a build under AddressSanitizer, for tests that cannot run there
// (address-space limits, very large inputs).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ZENTRAX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZENTRAX_ADDRESS_SANITIZER 1
#endif
#endif
