/*
 * Keeps one context per process; reset assigns a default-constructed one over it.
 */
#include "EditorContext.h"

namespace ledrix {

EditorContext &EditorContext::current()
{
    static EditorContext context;
    return context;
}

void EditorContext::reset()
{
    current() = EditorContext();
}

} // namespace ledrix
