#pragma once

#include <array>

// A 3 x 3 float matrix stored row by row, identity by default. Points are row vectors:
// (x, y) becomes (x, y, 1) x M, so a matrix multiplied on the right acts after the left one.
class Matrix3
{
public:
    constexpr Matrix3() = default;
    constexpr Matrix3(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8)
        : m_values{m0, m1, m2, m3, m4, m5, m6, m7, m8}
    {}

    constexpr float operator()(int row, int column) const { return m_values[row * 3 + column]; }
    constexpr float operator[](int index) const { return m_values[index]; }
    constexpr const float* data() const { return m_values.data(); }

    constexpr Matrix3 operator*(const Matrix3& other) const
    {
        Matrix3 out(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for(int i = 0; i < 3; ++i)
            for(int j = 0; j < 3; ++j)
                for(int k = 0; k < 3; ++k)
                    out.m_values[i * 3 + j] += (*this)(i, k) * other(k, j);
        return out;
    }
    constexpr bool operator==(const Matrix3& other) const = default;

    // The transformed point: x' = x m00 + y m10 + m20, y' = x m01 + y m11 + m21.
    constexpr std::array<float, 2> map(float x, float y) const
    {
        return {x * (*this)(0, 0) + y * (*this)(1, 0) + (*this)(2, 0),
                x * (*this)(0, 1) + y * (*this)(1, 1) + (*this)(2, 1)};
    }

private:
    std::array<float, 9> m_values{1, 0, 0, 0, 1, 0, 0, 0, 1};
};
