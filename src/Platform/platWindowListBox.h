// List boxes: child windows holding lines, a selection and a horizontal
// extent. The operations are declared in platWindow.h.
#pragma once
