#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
import sys
open(sys.argv[-1], 'w').write('placeholder')
