// Test-side view of the rasteriser stand-ins: the calls they noted, in order.
#pragma once

int rendRasterStubs_NumCalls();
int rendRasterStubs_NumDropped();
const char* rendRasterStubs_CallHead(int i);
const void* rendRasterStubs_CallFace(int i);
const void* rendRasterStubs_CallCel(int i);
float rendRasterStubs_CallLight(int i);
int rendRasterStubs_CallHasLight(int i);
void rendRasterStubs_ClearCalls();
