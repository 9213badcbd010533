#pragma once
// A VB array of Variants with one or two dimensions, each with its own lower
// and upper bound, passed as an object. Assigning one array variable to
// another copies it in VB; `copy` does that here.
#include "automation/automation_export.h"
#include "variant.h"

#include <memory>
#include <vector>

namespace automation {

class AUTOMATION_EXPORT VariantArray final : public Object {
public:
    struct Bounds {
        int32_t lower = 0;
        int32_t upper = -1;  // empty when upper < lower
        int32_t count() const { return upper >= lower ? upper - lower + 1 : 0; }
    };

    explicit VariantArray(std::vector<Bounds> dimensions);
    ~VariantArray() override;

    int dimensions() const { return int(m_bounds.size()); }
    // LBound and UBound of a dimension from 1; raise 9 for another dimension.
    int32_t LBound(int dimension = 1) const;
    int32_t UBound(int dimension = 1) const;
    // Elements by their indices; raise 9 outside the bounds or for the wrong
    // number of indices.
    const Variant& at(std::initializer_list<int32_t> indices) const;
    void set(std::initializer_list<int32_t> indices, Variant value);

    std::shared_ptr<VariantArray> copy() const;

private:
    size_t offset(std::initializer_list<int32_t> indices) const;
    std::vector<Bounds> m_bounds;
    std::vector<Variant> m_values;
};

}  // namespace automation
