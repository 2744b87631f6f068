#ifndef PUBLICTOOLS_H
#define PUBLICTOOLS_H

// The small input widgets of the settings pages in one include: value boxes, range box, check
// box and picture label, with the touch field and buttons they are built from.
#include "checkbox.h"
#include "colorbutton.h"
#include "combobox.h"
#include "edit.h"
#include "editbox.h"
#include "editparam.h"
#include "edittempbox.h"
#include "edittempparam.h"
#include "label.h"

#endif // PUBLICTOOLS_H
