// Models: the ".3do" text reader, loading by name through a settable hook,
// freeing, and the maintenance routines (normals, radii, node depths,
// validation, mesh replacement and node matrices of a render thing).
#include "Render/rendModel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "General/stdCore.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "Render/rendCore.h"
#include "Render/rendGeometry.h"
#include "Render/rendMaterial.h"
#include "Render/rendPuppet.h"
#include "Render/rendThing.h"

// Reset to zero by rendModel_ResetDrawCount; no code here increments it.
int rendModel_numDrawn = 0;

namespace {

// Counts the format leaves open; a file beyond them is not a model.
const int kMaxMaterials = 1024;
const int kMaxMeshes = 1024;
const int kMaxNodes = 1024;

// When set, rendModel_Load hands every request to it. When the free hook is set, FreeRecordOrHook
// hands the whole record to that hook instead.
rendModel_LoadHook rendModel_pfnLoadHook = nullptr;
rendModel_FreeHook rendModel_pfnFreeHook = nullptr;

// The current logical line, already lower-cased by the text reader.
bool NextLine() { return stdTextFile_ReadLine() != 0; }
// Valid only until the next NextLine call overwrites the reader's buffer.
const char* Line() { return stdTextFile_reader.lineBuffer; }

bool ReadCount(const char* format, int* out, int limit)
{
    // Reads one line, which must yield exactly one integer in 0..limit, zero included. Example:
    // "materials 1024" passes and "materials 1025" fails.
    return NextLine() && stdScan_Format(Line(), format, out) == 1 && *out >= 0 && *out <= limit;
}

bool ReadSection()
{
    char name[64];
    // The section's name is read but never compared, so sections are recognised only by their
    // place in the file.
    return NextLine() && stdScan_Format(Line(), " section: %63s", name) == 1;
}

template <typename T>
bool AllocZeroed(T** out, int count)
{
    *out = nullptr;
    // A count of zero leaves the array null and still succeeds, so a zero-length list never
    // allocates.
    if (count <= 0)
        return true;
    *out = (T*)stdPlatform_pHS->alloc(sizeof(T) * (size_t)count);
    if (!*out)
        return false;
    // The zero fill leaves every pointer in a new record null, so freeing a part-read record frees
    // only what was filled in.
    memset((void*)*out, 0, sizeof(T) * (size_t)count);
    return true;
}

template <typename T>
void FreeArray(T** p)
{
    // The pointer is nulled afterwards, so a second free of the same field does nothing.
    if (*p)
        stdPlatform_pHS->free((void*)*p);
    *p = nullptr;
}

// A name from data is opened only as a plain file name.
bool IsPlainName(const char* name)
{
    // Refuses empty names, names containing '/', '\\' or ':', and "." or "..". Example: "a.mat"
    // passes and "..\a.mat" fails.
    return name[0] && !strpbrk(name, "/\\:") && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

bool ReadMaterials(rendModel* model)
{
    int count = 0;
    // Format is "materials N", then N lines "k: name". k is not checked; the line order gives the
    // index that faces use.
    if (!ReadCount(" materials %d", &count, kMaxMaterials))
        return false;
    if (!AllocZeroed(&model->apMaterials, count))
        return false;
    for (int i = 0; i < count; i++) {
        int number = 0;
        char name[64];
        if (!NextLine() || stdScan_Format(Line(), " %d: %63s", &number, name) != 2 || !IsPlainName(name))
            return false;
        model->apMaterials[i] = rendMaterial_Load(name, 0, 0);
        if (!model->apMaterials[i])
            return false;
        // Counted after each load, so freeing a part-read model frees only the materials actually
        // loaded.
        model->numMaterials = i + 1;
    }
    return true;
}

// Splits a face line on blanks, tabs and commas.
int SplitFaceLine(char* text, char** tokens, int maxTokens)
{
    int n = 0;
    // Tokens past maxTokens are left unsplit and ignored.
    for (char* tok = strtok(text, " \t,\r\n"); tok && n < maxTokens; tok = strtok(nullptr, " \t,\r\n"))
        tokens[n++] = tok;
    return n;
}

bool ParseInt(const char* token, int base, long* out)
{
    char* end = nullptr;
    *out = strtol(token, &end, base);
    // Succeeds when at least one character was converted; trailing text after the number is
    // allowed.
    return end != token;
}

// The line holds: number, material index, type in hex, geometry mode, lighting mode, texture mode,
// extra light, vertex count, then one vertex,texture-vertex pair per vertex. The number in the
// first field is read, but face->index is set from faceIndex.
bool ReadFace(rendModel* model, rendMesh* mesh, rendFace* face, int faceIndex)
{
    if (!NextLine())
        return false;
    char text[STDTEXTFILE_LINE_SIZE];
    // strtok writes NULs into what it splits, so it works on a copy of the reader's line.
    strncpy(text, Line(), sizeof text - 1);
    text[sizeof text - 1] = '\0';
    enum { kFixed = 8 };
    char* tokens[kFixed + 2 * RENDMODEL_MAX_FACE_VERTICES + 1];
    const int n = SplitFaceLine(text, tokens, (int)(sizeof tokens / sizeof tokens[0]));
    if (n < kFixed)
        return false;
    long number, material, type, geo, light, tex, numVerts;
    if (!ParseInt(tokens[0], 10, &number) || !ParseInt(tokens[1], 10, &material) || !ParseInt(tokens[2], 16, &type) ||
        !ParseInt(tokens[3], 10, &geo) || !ParseInt(tokens[4], 10, &light) || !ParseInt(tokens[5], 10, &tex) ||
        !ParseInt(tokens[7], 10, &numVerts))
        return false;
    // -1 means no material; any other index must name a material that is already loaded.
    if (material < -1 || material >= model->numMaterials)
        return false;
    // Pairs are required even for an untextured face. Example: 3 vertices need at least 8 + 6 = 14
    // tokens.
    if (numVerts < 1 || numVerts > RENDMODEL_MAX_FACE_VERTICES || n < kFixed + 2 * numVerts)
        return false;
    rendFace_Init(face);
    face->index = faceIndex;
    face->material = material >= 0 ? model->apMaterials[material] : nullptr;
    face->type = (int)type;
    face->geometryMode = (int)geo;
    face->lightingMode = (int)light;
    face->textureMode = (int)tex;
    // Unchecked: text that is not a number gives 0.
    face->extraLight = strtof(tokens[6], nullptr);
    // Texture indices are kept only for a textured material. Otherwise aTexIdx stays null and the
    // second number of each pair is ignored.
    const bool textured = face->material && (face->material->type & RENDMATERIAL_TEXTURED);
    if (!AllocZeroed(&face->aVertIdx, (int)numVerts) || (textured && !AllocZeroed(&face->aTexIdx, (int)numVerts)))
        return false;
    face->numVertices = (int)numVerts;
    for (int i = 0; i < numVerts; i++) {
        long v, t;
        // Indices are checked against the mesh's vertex counts, which is why ReadMesh reads
        // vertices and texture vertices before faces.
        if (!ParseInt(tokens[kFixed + 2 * i], 10, &v) || v < 0 || v >= mesh->numVertices)
            return false;
        face->aVertIdx[i] = (int)v;
        if (!textured)
            continue;
        if (!ParseInt(tokens[kFixed + 2 * i + 1], 10, &t) || t < 0 || t >= mesh->numTexVertices)
            return false;
        face->aTexIdx[i] = (int)t;
    }
    return true;
}

bool ReadVertices(rendMesh* mesh)
{
    int count = 0;
    // Format is "vertices N", then N lines "k: x y z intensity". The lit intensities are allocated
    // alongside and left at zero.
    if (!ReadCount(" vertices %d", &count, RENDMODEL_MAX_VERTICES))
        return false;
    if (!AllocZeroed(&mesh->aVertices, count) || !AllocZeroed(&mesh->aBaseIntensities, count) ||
        !AllocZeroed(&mesh->aLitIntensities, count))
        return false;
    mesh->numVertices = count;
    for (int i = 0; i < count; i++) {
        int number;
        rendVector3* v = &mesh->aVertices[i];
        if (!NextLine() ||
            stdScan_Format(Line(), " %d: %f %f %f %f", &number, &v->x, &v->y, &v->z, &mesh->aBaseIntensities[i]) != 5)
            return false;
    }
    return true;
}

bool ReadTexVertices(rendMesh* mesh)
{
    int count = 0;
    // Format is "texture vertices N", then N lines "k: u v".
    if (!ReadCount(" texture vertices %d", &count, RENDMODEL_MAX_TEXVERTICES))
        return false;
    if (!AllocZeroed(&mesh->aTexVertices, count))
        return false;
    mesh->numTexVertices = count;
    for (int i = 0; i < count; i++) {
        int number;
        if (!NextLine() ||
            stdScan_Format(Line(), " %d: %f %f", &number, &mesh->aTexVertices[i].x, &mesh->aTexVertices[i].y) != 3)
            return false;
    }
    return true;
}

// A heading line, then one normal per record.
bool ReadNormals(rendVector3* normals, int count, size_t stride)
{
    // The heading line is consumed without being checked.
    if (!NextLine())
        return false;
    for (int i = 0; i < count; i++) {
        int number;
        // stride lets the same loop fill either the packed vertex-normal array or the normal field
        // inside each rendFace record.
        rendVector3* n = (rendVector3*)((uint8_t*)normals + stride * (size_t)i);
        if (!NextLine() || stdScan_Format(Line(), " %d: %f %f %f", &number, &n->x, &n->y, &n->z) != 4)
            return false;
    }
    return true;
}

bool ReadMesh(rendModel* model, rendGeoset* geoset)
{
    int number = 0;
    char name[64];
    // Reads one "mesh k" block into slot k, in this order: name, radius, three modes, vertices,
    // texture vertices, vertex normals, faces, face normals. The name is read and discarded.
    if (!NextLine() || stdScan_Format(Line(), " mesh %d", &number) != 1 || number < 0 || number >= geoset->numMeshes)
        return false;
    rendMesh* mesh = &geoset->aMeshes[number];
    if (mesh->aVertices || mesh->aFaces || mesh->aTexVertices)
        return false; // the same mesh twice
    mesh->index = number;
    if (!NextLine() || stdScan_Format(Line(), " name %63s", name) != 1)
        return false;
    if (!NextLine() || stdScan_Format(Line(), " radius %f", &mesh->radius) != 1)
        return false;
    if (!NextLine() || stdScan_Format(Line(), " geometrymode %d", &mesh->geometryMode) != 1)
        return false;
    if (!NextLine() || stdScan_Format(Line(), " lightingmode %d", &mesh->lightingMode) != 1)
        return false;
    if (!NextLine() || stdScan_Format(Line(), " texturemode %d", &mesh->textureMode) != 1)
        return false;
    if (!ReadVertices(mesh) || !ReadTexVertices(mesh))
        return false;
    if (!AllocZeroed(&mesh->aVertexNormals, mesh->numVertices) ||
        !ReadNormals(mesh->aVertexNormals, mesh->numVertices, sizeof(rendVector3)))
        return false;
    int numFaces = 0;
    if (!ReadCount(" faces %d", &numFaces, RENDMODEL_MAX_FACES) || !AllocZeroed(&mesh->aFaces, numFaces))
        return false;
    for (int i = 0; i < numFaces; i++) {
        mesh->numFaces = i + 1; // so that a face cut short is freed too
        if (!ReadFace(model, mesh, &mesh->aFaces[i], i))
            return false;
    }
    // With no faces aFaces is null, so only the heading line is consumed.
    return numFaces == 0 ? ReadNormals(nullptr, 0, 0)
                         : ReadNormals(&mesh->aFaces[0].normal, numFaces, sizeof(rendFace));
}

bool ReadGeosets(rendModel* model)
{
    int count = 0;
    // Geoset blocks may come in any order. Each must be numbered below the count, and each is
    // refused if its slot already has meshes.
    if (!ReadCount(" geosets %d", &count, RENDMODEL_MAX_GEOSETS))
        return false;
    model->numGeosets = count;
    for (int g = 0; g < count; g++) {
        int number = 0, numMeshes = 0;
        if (!NextLine() || stdScan_Format(Line(), " geoset %d", &number) != 1 || number < 0 || number >= count)
            return false;
        rendGeoset* geoset = &model->aGeosets[number];
        if (geoset->aMeshes)
            return false; // the same geoset twice
        if (!ReadCount(" meshes %d", &numMeshes, kMaxMeshes) || !AllocZeroed(&geoset->aMeshes, numMeshes))
            return false;
        geoset->numMeshes = numMeshes;
        for (int m = 0; m < numMeshes; m++)
            if (!ReadMesh(model, geoset))
                return false;
    }
    return true;
}

// -1 gives null. Callers range-check the upper bound before calling.
rendHierarchyNode* NodeAt(rendModel* model, int number) { return number < 0 ? nullptr : &model->aNodes[number]; }

// Every mesh index a node names must exist in every geoset it may be drawn from.
int FewestMeshes(const rendModel* model)
{
    // Zero geosets give zero, so every node must then have mesh -1. Example: geosets with 5 and 3
    // meshes allow mesh indices 0..2.
    int fewest = model->numGeosets > 0 ? model->aGeosets[0].numMeshes : 0;
    for (int g = 1; g < model->numGeosets; g++)
        if (model->aGeosets[g].numMeshes < fewest)
            fewest = model->aGeosets[g].numMeshes;
    return fewest;
}

bool ReadNodes(rendModel* model)
{
    int count = 0;
    // Each line holds: number, flags and type mask in hex, mesh, parent, child, sibling, child
    // count, position, angles, pivot, name; the name is discarded. Link numbers become pointers
    // into aNodes.
    if (!ReadCount(" hierarchy nodes %d", &count, kMaxNodes) || !AllocZeroed(&model->aNodes, count))
        return false;
    model->numNodes = count;
    // Geosets are read before nodes, so the mesh limit is already known here.
    const int fewestMeshes = FewestMeshes(model);
    for (int i = 0; i < count; i++) {
        int number, mesh, parent, child, sibling, numChildren;
        unsigned flags, typeMask;
        rendVector3 pos, angles, pivot;
        char name[64];
        if (!NextLine() ||
            stdScan_Format(Line(), " %d: %x %x %d %d %d %d %d %f %f %f %f %f %f %f %f %f %63s", &number, &flags,
                           &typeMask, &mesh, &parent, &child, &sibling, &numChildren, &pos.x, &pos.y, &pos.z, &angles.x,
                           &angles.y, &angles.z, &pivot.x, &pivot.y, &pivot.z, name) != 18)
            return false;
        // Each link is -1 or a node number below the count, and the child count may be at most the
        // node count.
        if (number < 0 || number >= count || mesh < -1 || mesh >= fewestMeshes || parent < -1 || parent >= count ||
            child < -1 || child >= count || sibling < -1 || sibling >= count || numChildren < 0 ||
            numChildren > count)
            return false;
        rendHierarchyNode* node = &model->aNodes[number];
        node->index = number;
        node->flags = flags;
        node->typeMask = typeMask;
        node->meshIndex = mesh;
        node->parent = NodeAt(model, parent);
        node->firstChild = NodeAt(model, child);
        node->nextSibling = NodeAt(model, sibling);
        node->numChildren = numChildren;
        node->position = pos;
        node->angles = angles;
        node->pivot = pivot;
    }
    return true;
}

// The child links must agree with the parent links: each node's first child
// and the siblings after it, as many as its child count, name it as parent.
// With acyclic parent chains this makes every walk of the tree finite.
bool ChildLinksAgree(const rendModel* model)
{
    for (int i = 0; i < model->numNodes; i++) {
        const rendHierarchyNode* node = &model->aNodes[i];
        const rendHierarchyNode* child = node->firstChild;
        for (int c = 0; c < node->numChildren; c++) {
            if (!child || child->parent != node)
                return false;
            child = child->nextSibling;
        }
    }
    return true;
}

// Every number of the model is finite: a nan or an infinity would reach the
// radii, transforms and the rasterisers' float-to-integer conversions.
bool Finite3(const rendVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Checks the radius, vertices, base intensities, vertex normals, texture vertices, and each face's
// extra light and normal.
bool MeshNumbersFinite(const rendMesh* mesh)
{
    if (!std::isfinite(mesh->radius))
        return false;
    for (int i = 0; i < mesh->numVertices; i++)
        if (!Finite3(mesh->aVertices[i]) || !std::isfinite(mesh->aBaseIntensities[i]) ||
            (mesh->aVertexNormals && !Finite3(mesh->aVertexNormals[i])))
            return false;
    for (int i = 0; i < mesh->numTexVertices; i++)
        if (!std::isfinite(mesh->aTexVertices[i].x) || !std::isfinite(mesh->aTexVertices[i].y))
            return false;
    for (int f = 0; f < mesh->numFaces; f++)
        if (!std::isfinite(mesh->aFaces[f].extraLight) || !Finite3(mesh->aFaces[f].normal))
            return false;
    return true;
}

bool NumbersFinite(const rendModel* model)
{
    if (!std::isfinite(model->radius) || !Finite3(model->insertOffset))
        return false;
    for (int g = 0; g < model->numGeosets; g++)
        for (int m = 0; m < model->aGeosets[g].numMeshes; m++)
            if (!MeshNumbersFinite(&model->aGeosets[g].aMeshes[m]))
                return false;
    for (int i = 0; i < model->numNodes; i++) {
        const rendHierarchyNode* node = &model->aNodes[i];
        if (!Finite3(node->position) || !Finite3(node->angles) || !Finite3(node->pivot))
            return false;
    }
    return true;
}

void SetName(rendModel* model, const char* fileName)
{
    // Only the file-name part of the path is kept, cut to fit and always terminated.
    strncpy(model->name, stdCore_FileNameFromPath(fileName), sizeof model->name - 1);
    model->name[sizeof model->name - 1] = '\0';
}

bool ReadBody(rendModel* model)
{
    char version[64];
    // Four sections in order: a version word that is not checked; materials; the model radius and
    // insert offset followed by the geosets; then the hierarchy nodes. No section line separates
    // the geosets from the insert offset.
    if (!ReadSection() || !NextLine() || stdScan_Format(Line(), " %63s", version) != 1)
        return false;
    if (!ReadSection() || !ReadMaterials(model))
        return false;
    if (!ReadSection())
        return false;
    rendVector3* o = &model->insertOffset;
    if (!NextLine() || stdScan_Format(Line(), " radius %f", &model->radius) != 1)
        return false;
    if (!NextLine() || stdScan_Format(Line(), " insert offset %f %f %f", &o->x, &o->y, &o->z) != 3)
        return false;
    if (!ReadGeosets(model))
        return false;
    if (!ReadSection() || !ReadNodes(model))
        return false;
    if (!NumbersFinite(model)) {
        STD_WARNING("Model '%s': a number is not finite.\n", model->name);
        return false;
    }
    // Node depths double as the loop test: a parent chain longer than the node count fails.
    if (!rendModel_CalcNodeDepths(model)) {
        STD_WARNING("Model '%s': the hierarchy loops.\n", model->name);
        return false;
    }
    if (!ChildLinksAgree(model)) {
        STD_WARNING("Model '%s': child links disagree with the parents.\n", model->name);
        return false;
    }
    return true;
}

void FreeMesh(rendMesh* mesh)
{
    // Frees every array, including the colour intensities that the reader never fills, then zeroes
    // the counts.
    FreeArray(&mesh->aVertices);
    FreeArray(&mesh->aTexVertices);
    FreeArray(&mesh->aBaseIntensities);
    FreeArray(&mesh->aRedIntensities);
    FreeArray(&mesh->aGreenIntensities);
    FreeArray(&mesh->aBlueIntensities);
    FreeArray(&mesh->aLitIntensities);
    FreeArray(&mesh->aVertexNormals);
    if (mesh->aFaces) {
        for (int f = 0; f < mesh->numFaces; f++) {
            rendFace_FreeContents(&mesh->aFaces[f]);
            // The index pointers are nulled here, whatever rendFace_FreeContents leaves in them,
            // before the face array itself is freed.
            mesh->aFaces[f].aVertIdx = nullptr;
            mesh->aFaces[f].aTexIdx = nullptr;
        }
    }
    FreeArray(&mesh->aFaces);
    mesh->numVertices = mesh->numTexVertices = mesh->numFaces = 0;
}

void FreeContents(rendModel* model, bool freeMaterials)
{
    // Walks every geoset slot, not only the first numGeosets, so a record abandoned mid-read is
    // emptied too.
    for (rendGeoset& geoset : model->aGeosets) {
        if (geoset.aMeshes)
            for (int m = 0; m < geoset.numMeshes; m++)
                FreeMesh(&geoset.aMeshes[m]);
        FreeArray(&geoset.aMeshes);
        geoset.numMeshes = 0;
    }
    model->numGeosets = 0;
    FreeArray(&model->aNodes);
    model->numNodes = 0;
    // With freeMaterials false the materials stay alive for whoever else holds them; only the
    // pointer array is freed.
    if (model->apMaterials && freeMaterials)
        for (int i = 0; i < model->numMaterials; i++)
            rendMaterial_Free(model->apMaterials[i]);
    FreeArray(&model->apMaterials);
    model->numMaterials = 0;
}

void FreeRecordOrHook(rendModel* model)
{
    // A free hook, when set, takes over the whole record, contents and storage. Otherwise both are
    // freed here.
    if (rendModel_pfnFreeHook) {
        rendModel_pfnFreeHook(model);
        return;
    }
    rendModel_FreeContents(model);
    stdPlatform_pHS->free(model);
}

// The frame of a node relative to its parent's: placed at its position with
// its angles, about its own pivot, undoing the parent's pivot.
void NodeLocalMatrix(const rendHierarchyNode* node, rendMatrix34* out)
{
    // out = RT * T(pivot): a point is first moved by the node's pivot, then rotated and placed.
    // With a parent, T(-parent pivot) is applied last. Example: zero angles, position (1,0,0),
    // pivot (0,0,2) and parent pivot (0,0,1) take the origin to (1,0,1).
    rendMatrix34 rt, pivot;
    rendMatrix_BuildRotateTranslate(&rt, &node->angles, &node->position);
    rendMatrix_BuildTranslate(&pivot, &node->pivot);
    rendMatrix_Multiply(out, &rt, &pivot);
    if (node->parent) {
        rendVector3 undo = {-node->parent->pivot.x, -node->parent->pivot.y, -node->parent->pivot.z};
        rendMatrix34 parentPivot, tmp;
        rendMatrix_BuildTranslate(&parentPivot, &undo);
        rendMatrix_Multiply(&tmp, &parentPivot, out);
        *out = tmp;
    }
}

void FarthestPoint(const rendModel* model, const rendHierarchyNode* node, const rendMatrix34* parent, int depth,
                   float* farthest)
{
    // Finds the geoset-0 vertex under node's subtree that lies farthest from the origin of
    // parent's frame. A depth past the node count ends the recursion, so a looping tree cannot
    // recurse without bound.
    if (!node || depth > model->numNodes)
        return;
    rendMatrix34 local, world;
    NodeLocalMatrix(node, &local);
    rendMatrix_Multiply(&world, parent, &local);
    if (node->meshIndex >= 0 && model->numGeosets > 0 && node->meshIndex < model->aGeosets[0].numMeshes) {
        const rendMesh* mesh = &model->aGeosets[0].aMeshes[node->meshIndex];
        for (int v = 0; v < mesh->numVertices; v++) {
            rendVector3 p;
            rendMatrix_TransformPoint(&p, &mesh->aVertices[v], &world);
            const float d = rendVector_Len3(&p);
            if (d > *farthest)
                *farthest = d;
        }
    }
    const rendHierarchyNode* child = node->firstChild;
    // Follows at most numChildren siblings and stops early at a null link.
    for (int c = 0; c < node->numChildren && child; c++, child = child->nextSibling)
        FarthestPoint(model, child, &world, depth + 1, farthest);
}

void CalcFaceNormal(const rendMesh* mesh, rendFace* face)
{
    // Uses the first vertex whose two neighbours are not collinear with it. With fewer than three
    // vertices, or every triple collinear, the stored normal is left unchanged.
    const int n = face->numVertices;
    if (n < 3 || !face->aVertIdx)
        return;
    for (int l = 0; l < n; l++) {
        const rendVector3* a = &mesh->aVertices[face->aVertIdx[l]];
        const rendVector3* b = &mesh->aVertices[face->aVertIdx[(l + 1) % n]];
        const rendVector3* c = &mesh->aVertices[face->aVertIdx[(l + n - 1) % n]];
        if (!rendGeometry_IsCollinear(a, b, c)) {
            rendGeometry_TriangleNormal(&face->normal, a, b, c);
            return;
        }
    }
}

// A vertex takes the normalised sum of the normals of the faces that use it
// (a single face's own normal); a vertex no face uses points along +x.
void CalcVertexNormals(rendMesh* mesh)
{
    if (!mesh->aVertexNormals)
        return;
    for (int v = 0; v < mesh->numVertices; v++)
        mesh->aVertexNormals[v] = rendVector3{0.0f, 0.0f, 0.0f};
    // The counts live on the stack, one per possible vertex. Vertices at or beyond that size are
    // treated as unused and get +x.
    int users[RENDMODEL_MAX_VERTICES] = {};
    for (int f = 0; f < mesh->numFaces; f++) {
        const rendFace* face = &mesh->aFaces[f];
        for (int i = 0; i < face->numVertices; i++) {
            const int v = face->aVertIdx[i];
            if (v < 0 || v >= mesh->numVertices || v >= RENDMODEL_MAX_VERTICES)
                continue;
            rendVector_Add3Acc(&mesh->aVertexNormals[v], &face->normal);
            users[v]++;
        }
    }
    for (int v = 0; v < mesh->numVertices; v++) {
        if (v >= RENDMODEL_MAX_VERTICES || users[v] == 0)
            mesh->aVertexNormals[v] = rendVector3{1.0f, 0.0f, 0.0f};
        else
            rendVector_Normalize3InPlace(&mesh->aVertexNormals[v]);
    }
}

} // namespace

rendModel_LoadHook rendModel_SetLoadHook(rendModel_LoadHook hook)
{
    // Returns the previous hook so the caller can restore it; null restores the built-in reader.
    rendModel_LoadHook previous = rendModel_pfnLoadHook;
    rendModel_pfnLoadHook = hook;
    return previous;
}

rendModel_FreeHook rendModel_SetFreeHook(rendModel_FreeHook hook)
{
    // Works like the load hook; null restores the built-in free.
    rendModel_FreeHook previous = rendModel_pfnFreeHook;
    rendModel_pfnFreeHook = hook;
    return previous;
}

void rendModel_Init(rendModel* model)
{
    // Zeroes every count and pointer, so a fresh record frees cleanly.
    memset(model, 0, sizeof *model);
    strcpy(model->name, "UNKNOWN");
}

int rendModel_Read(const char* fileName, rendModel* model)
{
    // The record is reinitialised first, so whatever arrays it held are dropped, not freed. On
    // failure it keeps what was read and the caller must free it. Returns 1 on success and 0 on
    // failure.
    rendModel_Init(model);
    model->curGeoset = 0;
    SetName(model, fileName);
    // A file that will not open fails before anything is read, so nothing is closed.
    if (!stdTextFile_Open(fileName))
        return 0;
    const bool ok = ReadBody(model);
    if (!ok)
        STD_WARNING("Model '%s' refused: line %d is not what the format expects.\n", fileName,
                    (int)stdTextFile_reader.lineNumber);
    stdTextFile_Close();
    return ok ? 1 : 0;
}

rendModel* rendModel_Load(const char* fileName)
{
    // The hook replaces allocation and reading entirely and receives 0 as its second argument.
    if (rendModel_pfnLoadHook)
        return rendModel_pfnLoadHook(fileName, 0);
    rendModel* model = (rendModel*)stdPlatform_pHS->alloc(sizeof(rendModel));
    if (!model)
        return nullptr;
    if (rendModel_Read(fileName, model))
        return model;
    // A part-read record goes back through the free hook when one is set, even though it was
    // allocated here.
    FreeRecordOrHook(model);
    return nullptr;
}

void rendModel_Free(rendModel* model)
{
    // Null is ignored.
    if (model)
        FreeRecordOrHook(model);
}

void rendModel_FreeContents(rendModel* model)
{
    if (model)
        FreeContents(model, true);
}

void rendModel_FreeContentsKeepMaterials(rendModel* model)
{
    if (model)
        FreeContents(model, false);
}

int rendModel_CalcNodeDepths(rendModel* model)
{
    // A node's depth is its number of ancestors, 0 for a root. A walk longer than the node count
    // means a loop and returns 0, while the depths of earlier nodes stay written. Example: two
    // nodes that are each other's parent count 1, 2, 3; 3 exceeds 2, so the call fails.
    for (int i = 0; i < model->numNodes; i++) {
        int depth = 0;
        for (const rendHierarchyNode* p = model->aNodes[i].parent; p; p = p->parent)
            if (++depth > model->numNodes)
                return 0;
        model->aNodes[i].depth = depth;
    }
    return 1;
}

void rendModel_CalcNormalsAndRadii(rendModel* model)
{
    // Mesh radii come from geoset 0 only: 1.1 times the distance of the farthest vertex from the
    // mesh origin. The model radius takes node 0 as the root of the tree.
    if (model->numGeosets > 0) {
        rendGeoset* geoset = &model->aGeosets[0];
        for (int m = 0; m < geoset->numMeshes; m++) {
            rendMesh* mesh = &geoset->aMeshes[m];
            float farthest = 0.0f;
            for (int v = 0; v < mesh->numVertices; v++) {
                const float d = rendVector_Len3(&mesh->aVertices[v]);
                if (d > farthest)
                    farthest = d;
            }
            mesh->radius = 1.1f * farthest;
        }
    }
    if (model->numNodes > 0) {
        float farthest = 0.0f;
        FarthestPoint(model, &model->aNodes[0], &rendMatrix_identity34, 0, &farthest);
        model->radius = 1.1f * farthest;
    }
    // Face normals for every geoset are computed before vertex normals, because the vertex normals
    // sum them.
    for (int g = 0; g < model->numGeosets; g++)
        for (int m = 0; m < model->aGeosets[g].numMeshes; m++) {
            rendMesh* mesh = &model->aGeosets[g].aMeshes[m];
            for (int f = 0; f < mesh->numFaces; f++)
                CalcFaceNormal(mesh, &mesh->aFaces[f]);
            CalcVertexNormals(mesh);
        }
    // Its loop result is ignored here.
    rendModel_CalcNodeDepths(model);
}

int rendModel_Validate(const rendModel* model)
{
    // Returns 0 when a face without a material has a geometry mode above 0, or a face with an
    // untextured material has one above 3. Example: mode 4 on an untextured face fails.
    for (int g = 0; g < model->numGeosets; g++)
        for (int m = 0; m < model->aGeosets[g].numMeshes; m++) {
            const rendMesh* mesh = &model->aGeosets[g].aMeshes[m];
            for (int f = 0; f < mesh->numFaces; f++) {
                const rendFace* face = &mesh->aFaces[f];
                if (!face->material && face->geometryMode > 0)
                    return 0;
                if (face->material && !(face->material->type & RENDMATERIAL_TEXTURED) && face->geometryMode > 3)
                    return 0;
            }
        }
    return 1;
}

int rendModel_ReplaceMesh(rendModel* model, int geoset, int meshIndex, const rendMesh* mesh)
{
    // The geoset is checked against the array size, not numGeosets. An unused slot has 0 meshes,
    // so any index into it fails.
    if (geoset < 0 || geoset >= RENDMODEL_MAX_GEOSETS || meshIndex < 0 ||
        meshIndex >= model->aGeosets[geoset].numMeshes)
        return 0;
    // A plain struct copy: the slot now shares mesh's arrays, and the arrays it held before are
    // not freed here.
    model->aGeosets[geoset].aMeshes[meshIndex] = *mesh;
    return 1;
}

void rendModel_ResetDrawCount() { rendModel_numDrawn = 0; }

int rendModel_GetNodeMatrix(rendThing* thing, const rendMatrix34* world, int nodeIndex, rendMatrix34* out)
{
    // Node matrices are rebuilt from world only when the thing's frame stamp differs from the
    // current frame number; otherwise the stored ones are returned and world is unused. Returns 0
    // for a bad index or when there are no matrices.
    if (!thing || !thing->model || nodeIndex < 0 || nodeIndex >= thing->model->numNodes)
        return 0;
    if (thing->frame != rendCore_frameNumber)
        rendPuppet_BuildNodeMatrices(thing, world);
    if (!thing->aNodeMatrices)
        return 0;
    *out = thing->aNodeMatrices[nodeIndex];
    return 1;
}

rendModel* rendModel_LoadPreview(const char* fileName, int /*flag*/)
{
    // Only plain names of at most 120 characters are accepted, so "3do\" plus the name fits in
    // path.
    if (!fileName || !IsPlainName(fileName) || strlen(fileName) > 120)
        return nullptr;
    rendModel* model = (rendModel*)stdPlatform_pHS->alloc(sizeof(rendModel));
    if (!model)
        return nullptr;
    char path[160];
    snprintf(path, sizeof path, "3do\\%s", fileName);
    if (rendModel_Read(path, model))
        return model;
    // Failure frees directly, bypassing both hooks.
    rendModel_FreeContents(model);
    stdPlatform_pHS->free(model);
    return nullptr;
}
