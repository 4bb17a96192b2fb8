// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Taking an entry out of a list of owned or parented objects.
#pragma once

#include <algorithm>
#include <vector>

namespace desk::detail {

/// Erases `item` from `list`, which holds it at most once, searching from the
/// end: objects are destroyed last first, so a form of n components is torn
/// down in O(n) rather than O(n^2).
template <class T>
void EraseFromBack(std::vector<T*>& list, const T* item) {
    const auto it = std::find(list.rbegin(), list.rend(), item);
    if (it != list.rend()) list.erase(std::next(it).base());
}

}  // namespace desk::detail
