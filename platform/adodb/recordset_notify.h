// Recordset::notify: tells every row observer (the item model, a grid's row source) of a change.
#pragma once

#include "recordset.h"

#include <vector>

namespace adodb {

template <typename Notice>
void Recordset::notify(Notice notice)
{
    for (RowObserver* observer : std::vector<RowObserver*>(m_observers))
        notice(*observer);
}

}  // namespace adodb
