/*
 * Keeps a one- or two-dimensional VB array as its bounds plus one flat vector of Variants, stored
 * row by row with the last index varying fastest. The constructor fixes the bounds and sizes the
 * storage once. LBound, UBound, at and set check their arguments and raise SubscriptOutOfRange; at
 * and set reach their element through offset.
 */
#include "variant_array.h"

namespace automation {

VariantArray::~VariantArray() = default;

std::shared_ptr<VariantArray> VariantArray::copy() const
{
    // The new array gets its own vectors of bounds and values, built from this one's, so a later
    // set on either array leaves the other unchanged.
    return std::make_shared<VariantArray>(*this);
}

VariantArray::VariantArray(std::vector<Bounds> dimensions) : m_bounds(std::move(dimensions))
{
    // Only one or two dimensions are accepted, and an empty list is refused as well.
    if (m_bounds.empty() || m_bounds.size() > 2)
        throw vbError(errc::SubscriptOutOfRange);
    size_t n = 1;
    for (const Bounds& b : m_bounds)
        n *= size_t(b.count());
    m_values.resize(n);
}

int32_t VariantArray::LBound(int dimension) const
{
    if (dimension < 1 || dimension > dimensions())
        throw vbError(errc::SubscriptOutOfRange);
    return m_bounds[size_t(dimension - 1)].lower;
}

int32_t VariantArray::UBound(int dimension) const
{
    if (dimension < 1 || dimension > dimensions())
        throw vbError(errc::SubscriptOutOfRange);
    return m_bounds[size_t(dimension - 1)].upper;
}

size_t VariantArray::offset(std::initializer_list<int32_t> indices) const
{
    if (indices.size() != m_bounds.size())
        throw vbError(errc::SubscriptOutOfRange);
    size_t at = 0;
    size_t d = 0;
    for (int32_t i : indices) {
        const Bounds& b = m_bounds[d++];
        if (i < b.lower || i > b.upper)
            throw vbError(errc::SubscriptOutOfRange);
        // Row-major: with bounds (1 To 3, 0 To 4), indices (2, 3) give 0*3+1 = 1 and then 1*5+3 =
        // 8.
        at = at * size_t(b.count()) + size_t(i - b.lower);
    }
    return at;
}

const Variant& VariantArray::at(std::initializer_list<int32_t> indices) const
{
    return m_values[offset(indices)];
}

void VariantArray::set(std::initializer_list<int32_t> indices, Variant value)
{
    m_values[offset(indices)] = std::move(value);
}

}  // namespace automation
