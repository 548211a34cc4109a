#pragma once
// The seconds a network frequency change takes on simulated modems, through the serial server or
// on a direct line. Raises Exception when the change did not reach the modems.
double FrequencyChangeSeconds(bool throughServer);
