// Doubly linked lists of nodes that begin with a stdListNode head; the payload
// follows the head in the same allocation. The hash table's chains use them.
#pragma once
#include <cstdint>

struct stdListNode {
    stdListNode* prev;
    stdListNode* next;
};

void stdList_InsertAfter(stdListNode* node, stdListNode* newNode);
void stdList_InsertBefore(stdListNode* node, stdListNode* newNode);
void stdList_Append(stdListNode* anyNode, stdListNode* newNode);
void stdList_Unlink(stdListNode* node);
void stdList_CutBefore(stdListNode* node);
stdListNode* stdList_InitNode(stdListNode* node);
int stdList_Count(const stdListNode* node);
stdListNode* stdList_Nth(stdListNode* node, int n);
stdListNode* stdList_Last(stdListNode* node);
stdListNode* stdList_First(stdListNode* node);
