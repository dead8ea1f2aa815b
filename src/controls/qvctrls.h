#pragma once

// The long-list controls and their helpers.
#include "captionedit.h"
#include "columns.h"
#include "itemtip.h"
#include "qvautopanel.h"
#include "qvcombobox.h"
#include "qvlistbox.h"
#include "qvstrings.h"
#include "typeahead.h"
