// Painting: each window's update rectangle, grown by invalidation and
// emptied by validation and BeginPaint. The operations are declared in
// platWindow.h.
#pragma once
