// How far from 0 the numbers of a Kohonen map may lie. A unit's score is the squared distance of
// its weights to the encoded record, a sum of N squares over the map's N inputs, and it must stay
// a finite double whatever the record, so that the nearest unit is found and its score and
// confidence are numbers. Both the scoring engine and the mining run hold the map to these rules,
// so that SQL and a run's final pass assign every record alike.
//
// The room of a map is the farthest from 0 that a weight, or an input of a map without
// normalisation, may lie: two such numbers differ by at most twice the room, and N squares of that
// sum to half the largest double. A map whose weights leave the room cannot be scored; a run whose
// raw inputs leave it is refused. A map's reach, within its room, is the farthest a raw input may
// lie and still have the units told apart; a value beyond it is scored as missing.
#pragma once

#include "anacore/messages/return_code.h"
#include "neurokit/kohonen_map.h"

namespace zor::kohonen {

// The room of a map over `inputs` encoded values; a map of no inputs has the room of one.
double room(long inputs);

// Refuses, with message 4019 that names the unit, the input and the weight, a map with a weight
// that is no finite number or lies beyond its room.
ReturnCode checkWeights(const KohonenMapNetwork& map);

// The reach of the raw inputs of a map whose weights lie within its room.
double reachOf(const KohonenMapNetwork& map);

}  // namespace zor::kohonen
