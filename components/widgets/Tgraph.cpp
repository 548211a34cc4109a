/*
 * Appends plain values to the graph's list and reads them back by index, turning a null entry into
 * 0.
 */
#include "Tgraph.h"

#include <utility>

TGraph::TGraph(std::string name) : ValueList(std::make_unique<TGraphValueList>("TGraphValueList")), Name(std::move(name))
{
}

void TGraph::AddValue(double value)
{
    ValueList->strAdd(new TGraphValue{value}, std::string());
}

double TGraph::GetValue(uint32_t index) const
{
    const TGraphValue* value = ValueList->pGetAt(index);
    return value != nullptr ? value->Value : 0;
}
