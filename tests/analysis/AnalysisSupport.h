// What the analysis tests share: the shipped documents, loaded with their classes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/uPuzzleModel.h"

class TPuzzle;

// "Cubes/cube3.xml" under data/Puzzles, loaded as the program loads it.
std::unique_ptr<TPuzzle> LoadShipped(const std::string& RelName);
// A loader for ModelOfDefinition, the same as LoadShipped's.
std::unique_ptr<TPuzzle> LoadDefinition(const std::string& FileName);
// The model of a shipped document; the test fails when it has none.
TPuzzleModel ShippedModel(const std::string& RelName);
// Every shipped definition document, relative to data/Puzzles (data/new as "../new/...").
std::vector<std::string> ShippedDocuments();
// The documents whose puzzles have a model, as the model tests found them.
std::vector<std::string> AnalysableDocuments();
