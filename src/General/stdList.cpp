// Doubly linked list operations on nodes headed by stdListNode.
#include "General/stdList.h"

#include <cstddef>

// Any earlier links of newNode are overwritten without touching its old neighbours, so it must
// already be unlinked; node may be the tail, in which case only node->next changes.
void stdList_InsertAfter(stdListNode* node, stdListNode* newNode)
{
    newNode->prev = node;
    newNode->next = node->next;
    if (node->next)
        node->next->prev = newNode;
    node->next = newNode;
}

void stdList_InsertBefore(stdListNode* node, stdListNode* newNode)
{
    newNode->next = node;
    newNode->prev = node->prev;
    if (node->prev)
        node->prev->next = newNode;
    node->prev = newNode;
}

// Walks from any node to the tail, so the cost grows with the list length; anyNode must be
// non-null because the tail found from it is written to.
void stdList_Append(stdListNode* anyNode, stdListNode* newNode)
{
    stdListNode* last = stdList_Last(anyNode);
    last->next = newNode;
    newNode->prev = last;
    newNode->next = nullptr;
}

// Joins the two neighbours to each other and clears both links, so the node becomes a one-node
// list that can be reinserted at once.
void stdList_Unlink(stdListNode* node)
{
    if (node->prev)
        node->prev->next = node->next;
    if (node->next)
        node->next->prev = node->prev;
    node->prev = nullptr;
    node->next = nullptr;
}

// Splits the list in two: the former predecessor now ends the first part and node heads the rest,
// whose links after node are untouched.
void stdList_CutBefore(stdListNode* node)
{
    if (node->prev)
        node->prev->next = nullptr;
    node->prev = nullptr;
}

stdListNode* stdList_InitNode(stdListNode* node)
{
    node->prev = nullptr;
    node->next = nullptr;
    return node;
}

int stdList_Count(const stdListNode* node)
{
    int count = 0;
    for (; node; node = node->next)
        count++;
    return count;
}

// Moves n steps forward and returns null once the list runs out; n of 0 or less returns node
// itself.
stdListNode* stdList_Nth(stdListNode* node, int n)
{
    for (int i = 0; i < n && node; i++)
        node = node->next;
    return node;
}

stdListNode* stdList_Last(stdListNode* node)
{
    if (!node)
        return nullptr;
    while (node->next)
        node = node->next;
    return node;
}

stdListNode* stdList_First(stdListNode* node)
{
    if (!node)
        return nullptr;
    while (node->prev)
        node = node->prev;
    return node;
}
