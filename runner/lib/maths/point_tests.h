// Point and rectangle tests against rectangles, circles and triangles.
#pragma once

// Whether the point lies in the triangle: the edges through the first corner count as inside,
// the edge opposite it does not; a degenerate triangle contains nothing.
bool Point_InTriangle(double px, double py, double x1, double y1, double x2, double y2, double x3,
                      double y3);
// Adds the rows of the point and rectangle tests.
void PointTests_AddRows();
