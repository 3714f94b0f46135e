#version 330 compatibility

// Pass 7: the covariance of each point's neighbourhood, decomposed in closed form:
// the eigenvector of the smallest eigenvalue is the normal, the largest spans the splat's
// major axis. The half-axes are the neighbourhood radius times uSplatSizeScale, made
// elliptical by the eigenvalue ratio at equal area. Out: fb 2 c3 (normal facing the
// camera, major half-axis), fb 2 c4 (major axis, minor half-axis).
uniform vec2  uViewportSize;
uniform vec2  uInvViewportSize;
uniform float uSplatSizeScale;
uniform sampler2DRect uWorldPosSampler;
uniform sampler2DRect uMeanSampler;
uniform sampler2DRect uCov1Sampler;
uniform sampler2DRect uCov2Sampler;

layout(location = 0) out vec4 fSplat1;
layout(location = 1) out vec4 fSplat2;

// Eigenvalues (ascending, in `values`) and eigenvectors (columns of `vectors`) of a
// symmetric 3 x 3 matrix, in closed form: the eigenvalues from the trigonometric solution
// of the characteristic cubic, the vectors of the smallest and largest as cross products
// of rows of (a - lambda I). Of two equal eigenvalues only the third's vector is defined:
// the other two are then any orthonormal pair perpendicular to it.
vec3 eigenvectorFor(mat3 a, float lambda, out float strength)
{
    vec3 r0 = vec3(a[0][0] - lambda, a[1][0], a[2][0]);
    vec3 r1 = vec3(a[0][1], a[1][1] - lambda, a[2][1]);
    vec3 r2 = vec3(a[0][2], a[1][2], a[2][2] - lambda);
    vec3  c01 = cross(r0, r1);
    vec3  c02 = cross(r0, r2);
    vec3  c12 = cross(r1, r2);
    float d01 = dot(c01, c01);
    float d02 = dot(c02, c02);
    float d12 = dot(c12, c12);
    vec3  best = c01;
    strength   = d01;
    if(d02 > strength)
    {
        best     = c02;
        strength = d02;
    }
    if(d12 > strength)
    {
        best     = c12;
        strength = d12;
    }
    return strength > 0.0 ? best * inversesqrt(strength) : vec3(0.0);
}

vec3 anyPerpendicular(vec3 v)
{
    return normalize(abs(v.x) < 0.9 ? cross(v, vec3(1.0, 0.0, 0.0)) : cross(v, vec3(0.0, 1.0, 0.0)));
}

void eigenSymmetric(mat3 a, out vec3 values, out mat3 vectors)
{
    float offDiagonal = a[1][0] * a[1][0] + a[2][0] * a[2][0] + a[2][1] * a[2][1];
    float q           = (a[0][0] + a[1][1] + a[2][2]) / 3.0;
    vec3  centred     = vec3(a[0][0], a[1][1], a[2][2]) - q;
    float p           = sqrt((dot(centred, centred) + 2.0 * offDiagonal) / 6.0);
    if(!(p > 1e-30 * max(abs(q), 1e-30)))
    {
        values  = vec3(q);
        vectors = mat3(1.0);
        return;
    }
    mat3  b     = (a - mat3(q)) / p;
    float r     = clamp(0.5 * determinant(b), -1.0, 1.0);
    float phi   = acos(r) / 3.0;
    float large = q + 2.0 * p * cos(phi);
    float small = q + 2.0 * p * cos(phi + 2.0943951);
    values      = vec3(small, 3.0 * q - small - large, large);

    float smallStrength;
    float largeStrength;
    vec3  normal = eigenvectorFor(a, small, smallStrength);
    vec3  major  = eigenvectorFor(a, large, largeStrength);
    if(smallStrength >= largeStrength)
    {
        major = major - normal * dot(major, normal);
        float length2 = dot(major, major);
        major = length2 > 1e-12 ? major * inversesqrt(length2) : anyPerpendicular(normal);
    }
    else
    {
        normal = normal - major * dot(normal, major);
        float length2 = dot(normal, normal);
        normal = length2 > 1e-12 ? normal * inversesqrt(length2) : anyPerpendicular(major);
    }
    vectors = mat3(normal, cross(major, normal), major);
}

void main()
{
    ivec2 pixel  = ivec2(gl_FragCoord.xy);
    vec4  point  = texelFetch(uWorldPosSampler, pixel);
    vec4  sum    = texelFetch(uMeanSampler, pixel);
    vec4  cov1   = texelFetch(uCov1Sampler, pixel);
    vec4  cov2   = texelFetch(uCov2Sampler, pixel);
    float radius = cov2.w;
    if(point.w <= 0.0 || radius <= 0.0)
        discard;

    vec3  toward = normalize(-point.xyz);
    vec3  normal = toward;
    vec3  major  = normalize(abs(normal.x) < 0.9 ? cross(normal, vec3(1.0, 0.0, 0.0)) : cross(normal, vec3(0.0, 1.0, 0.0)));
    float ratio  = 1.0;
    float n      = sum.w;
    if(n >= 3.0)
    {
        vec3 mean = sum.xyz / n;
        mat3 c;
        c[0][0] = cov1.x / n - mean.x * mean.x;
        c[1][0] = cov1.y / n - mean.x * mean.y;
        c[2][0] = cov1.z / n - mean.x * mean.z;
        c[1][1] = cov1.w / n - mean.y * mean.y;
        c[2][1] = cov2.x / n - mean.y * mean.z;
        c[2][2] = cov2.y / n - mean.z * mean.z;
        c[0][1] = c[1][0];
        c[0][2] = c[2][0];
        c[1][2] = c[2][1];
        vec3 values;
        mat3 vectors;
        eigenSymmetric(c, values, vectors);
        // A neighbourhood spread along less than two directions gives no plane.
        if(values.y > 1e-6 * max(values.z, 1e-30))
        {
            normal = normalize(vectors[0]);
            major  = normalize(vectors[2]);
            ratio  = clamp(sqrt(max(values.y, 0.0) / max(values.z, 1e-30)), 0.5, 1.0);
        }
    }
    if(dot(normal, toward) < 0.0)
        normal = -normal;
    float base = uSplatSizeScale * radius;
    fSplat1    = vec4(normal, base / sqrt(ratio));
    fSplat2    = vec4(major, base * sqrt(ratio));
}
