/*
 * Passes a translator's log lines on to its module as lkPlain.
 */
#include "MBaseTrans.h"

#include "KYVCommModule.h"

TMBaseTrans::TMBaseTrans(TKYVCommModule* module) : Module(module) {}

void TMBaseTrans::Log(const std::string& text)
{
    Module->Log(text, lkPlain);
}
