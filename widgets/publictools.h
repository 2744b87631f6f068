#ifndef PUBLICTOOLS_H
#define PUBLICTOOLS_H

// The small input widgets of the settings pages in one include: value boxes, range box, check
// box and picture label, with the touch field and buttons they are built from.
#include "widgets/checkbox.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"
#include "widgets/edit.h"
#include "widgets/editbox.h"
#include "widgets/editparam.h"
#include "widgets/edittempbox.h"
#include "widgets/edittempparam.h"
#include "widgets/label.h"

#endif // PUBLICTOOLS_H
